/*
 * QNetworkInformation supplies the metered state, and system() returns a new source without a
 * parent, which the caller then owns.
 */
#include "network/tmeteredsource.h"

#include <QNetworkInformation>

namespace
{

// Qt's network information, whose object lives on the main thread.
class TSystemMeteredSource : public TMeteredSource
{
public:
    TSystemMeteredSource()
    {
        // Without a backend that knows about metered connections, mInfo stays null: isMetered
        // reports false and no signal ever comes.
        if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Metered))
            return;
        mInfo = QNetworkInformation::instance();
        if (!mInfo)
            return;
        connect(mInfo, &QNetworkInformation::isMeteredChanged, this,
                [this](bool metered) { emit connectionChanged(metered); });
        // A change of medium is reported even when the metered state stays the same.
        connect(mInfo, &QNetworkInformation::transportMediumChanged, this,
                [this] { emit connectionChanged(mInfo->isMetered()); });
    }
    bool isMetered() const override { return mInfo && mInfo->isMetered(); }

private:
    QNetworkInformation *mInfo = nullptr;
};

} // namespace

TMeteredSource *TMeteredSource::system()
{
    return new TSystemMeteredSource();
}
