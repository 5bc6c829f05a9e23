#pragma once

#include "ground/tlanguages.h"

#include <QString>

// The name the owner reads for a language. The stored name (the "language" setting, which pens
// already hold and older versions read) keeps its old spelling where that was wrong.
QString languageDisplayName(const TLanguage &language);

// The language the interface speaks: the current language, or English, whose catalogue is the
// fallback, while the settings name none.
TLanguage languageInEffect(TLanguages &languages);
