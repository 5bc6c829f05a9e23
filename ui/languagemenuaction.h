#pragma once

#include <QWidget>
#include <memory>

namespace Ui
{
class LanguageMenuAction;
}

// The widget that draws one entry of the language menu: the language code and the display name,
// lilac-grey under the mouse. GUI thread.
class LanguageMenuAction : public QWidget
{
    Q_OBJECT
public:
    explicit LanguageMenuAction(QWidget *parent = nullptr);
    ~LanguageMenuAction() override;

    void setTexts(const QString &code, const QString &name);

    static const QString NormalStyle;
    static const QString HoverStyle;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<Ui::LanguageMenuAction> mUi;
};
