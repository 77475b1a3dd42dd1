// The program's document: the framework side (path, title, modified flag, views) joined
// with the word model of the loaded dictionary. It lives as long as the main window.
#pragma once

#include "document.h"
#include "tavrindoc.h"

class CTavrinDocument : public CDocument, public CTavrinDoc {
public:
    CTavrinDocument();
    ~CTavrinDocument() override;
};
