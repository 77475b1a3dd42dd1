// The spelling functions of the engine's programming interface (declared in terapi.h).
#include "layers/terspell.h"
#include "terapi.h"

bool TerRecheckSpelling(TerEditor* h) {
    if (!h) return false;
    h->spell()->recheckAll();
    if (h->editSpell() != h->spell()) h->editSpell()->recheckAll();
    return true;
}

int TerGetSpellErrorPos(TerEditor* h) {
    return h ? h->editSpell()->errorPosAt(h->textCursor().position()) : -1;
}

bool TerGetMisspelledWordAt(TerEditor* h, QPoint client, std::string* word) {
    return h && h->editSpell()->wordAt(client, word);
}

bool TerReplaceMisspelledWord(TerEditor* h, const std::string& text) {
    return h && h->editSpell()->replaceRemembered(text);
}
