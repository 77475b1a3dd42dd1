// Formatting commands that the editor view carries out with engine calls: the font-name and
// font-size boxes, the font dialog, the four colour pickers and the table and column galleries.
// Every update shows the formatting at the caret unless the user is busy in the control.
#include "tavrinview.h"

#include "engine/terapi.h"
#include "engine/tereditor.h"
#include "platform/charformat.h"
#include "platform/commandtable.h"
#include "platform/controlcolorselector.h"
#include "platform/controlfontcombobox.h"
#include "platform/controlpopupcolor.h"
#include "platform/controlselector.h"
#include "platform/controlsizecombobox.h"
#include "platform/fontdialog.h"
#include "platform/runners.h"
#include "platform/stringtable.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <cmath>
#include <cstdlib>

namespace {

// Used as the whole dwMask of each CHARFORMAT this file fills with a face name; the assignment
// replaces any mask bits set before.
constexpr std::uint32_t kFaceAndCharsetMask = 0x28000000;

// One colour picker: its button, grid, special item and its value, "Weitere Farben...".
struct ColorPickerIds {
    // The four command ids of one picker. ColorKindOf maps any of them back to the picker's row.
    int button, grid, special, more;
    // The colour that the special item applies. The button's remembered colour stays as it was.
    TerColor specialColor;
    bool specialChecks; // "Keine" shows whether the caret has no background
};
// Indexed by colour kind: ColorKindOf returns the row, and OnColorSpecial and
// RegisterFormatCommands index by kind. The row order must therefore follow the kinds that
// RememberedColor and ApplyColor switch on. Rows two and four apply TER_COLOR_NONE and show a
// check.
const ColorPickerIds kPickers[] = {
    {2114, 2116, 2126, 2115, TER_COLOR_AUTOMATIC, false},
    {2118, 2120, 2127, 2119, TER_COLOR_NONE, true},
    {2122, 2124, 2128, 2123, TER_COLOR_AUTOMATIC, false},
    {2129, 2131, 2133, 2130, TER_COLOR_NONE, true},
};

} // namespace

// Returns a reference, so callers both read and store the picker's last colour through it. Any
// kind other than the first three, including an out-of-range one, lands on the paragraph
// background.
TerColor& CTavrinView::RememberedColor(int nKind) {
    switch (nKind) {
    case COLOR_TEXT:
        return m_crText;
    case COLOR_TEXT_BACK:
        return m_crTextBack;
    case COLOR_UNDERLINE:
        return m_crUnderline;
    default:
        return m_crParagraphBack;
    }
}

// Reads the colour at the caret rather than the remembered one. Without an engine window, text and
// underline read as 0 and both backgrounds read as TER_COLOR_NONE.
TerColor CTavrinView::GetCaretColor(int nKind) const {
    TerEditor* h = GetEngineWindow();
    if (!h) return nKind == COLOR_TEXT || nKind == COLOR_UNDERLINE ? 0 : TER_COLOR_NONE;
    if (nKind == COLOR_PARAGRAPH_BACK) {
        TerStateRecord state;
        if (!TerGetState(h, state)) return TER_COLOR_NONE;
        // With a selection, the paragraph of its later line counts.
        const int line =
            state[TER_STATE_SELECTION_KIND] != 0
                ? std::max(state[TER_STATE_SELECTION_BEGIN_LINE], state[TER_STATE_SELECTION_END_LINE])
                : state[TER_STATE_CARET_LINE];
        return TerGetParaBkColor(h, line, 0, 3);
    }
    // Text colour, text background and underline colour all come from the font id at the caret.
    const int font = TerGetCurFontId(h);
    if (nKind == COLOR_UNDERLINE)
        return static_cast<TerColor>(TerGetFontAttribute(h, font, TER_ATTR_UNDERLINE_COLOR));
    // The defaults match those returned when there is no engine window.
    TerColor text = 0, back = TER_COLOR_NONE;
    TerGetFontColors(h, font, &text, &back);
    return nKind == COLOR_TEXT ? text : back;
}

// Routes one colour kind to its engine setter. Unknown kinds go to the paragraph background, as in
// RememberedColor.
void CTavrinView::ApplyColor(int nKind, TerColor color) {
    TerEditor* h = GetEngineWindow();
    if (!h) return;
    switch (nKind) {
    case COLOR_TEXT:
        TerSetTextColor(h, color, true);
        break;
    case COLOR_TEXT_BACK:
        TerSetTextBkColor(h, color, true);
        break;
    case COLOR_UNDERLINE:
        TerSetUnderlineColor(h, 0, color, true);
        break;
    default:
        TerSetParaBkColor(h, 0, color, true);
        break;
    }
}

// The button part repeats the last chosen colour without looking at the caret, so one click
// reapplies it anywhere.
void CTavrinView::OnColorButton(int nKind) {
    ApplyColor(nKind, RememberedColor(nKind));
}

// A grid pick becomes the new remembered colour before it is applied, so the button shows and
// repeats it afterwards.
void CTavrinView::OnColorSelected(int nKind, CXTPControlColorSelector* pGrid) {
    if (!pGrid) return;
    RememberedColor(nKind) = pGrid->GetColor();
    ApplyColor(nKind, RememberedColor(nKind));
}

// nKind indexes kPickers directly, so it must lie in 0..3.
void CTavrinView::OnColorSpecial(int nKind) {
    // "Automatisch" and "Keine" leave the button's colour as it was.
    ApplyColor(nKind, kPickers[nKind].specialColor);
}

// The dialog opens on the caret's colour, not the remembered one. Cancelling leaves both the text
// and the remembered colour untouched.
void CTavrinView::OnColorMore(int nKind) {
    const TerColor current = GetCaretColor(nKind);
    QColorDialog dlg(TerColorToQColor(current), this);
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    if (RunModalDialog(&dlg) != QDialog::Accepted) return;
    RememberedColor(nKind) = TerColorFromQColor(dlg.currentColor());
    ApplyColor(nKind, RememberedColor(nKind));
}

// For example, 2127 is the special item of row 1, so it yields 1. An id outside every row yields
// -1.
int CTavrinView::ColorKindOf(int nID) {
    for (int i = 0; i < 4; ++i) {
        const ColorPickerIds& p = kPickers[i];
        if (nID == p.button || nID == p.grid || nID == p.special || nID == p.more) return i;
    }
    return -1;
}

// ---- Font boxes and the font dialog ----------------------------------------------------------

bool CTavrinView::GetCaretFont(QString* pFace, int* pTwips, unsigned* pStyle) const {
    // False without an engine window. Callers pass null for the properties they do not need.
    TerEditor* h = GetEngineWindow();
    return h && TerGetFontProps(h, TerGetCurFontId(h), pFace, pTwips, pStyle);
}

void CTavrinView::OnFontNameSetFormat(CHARFORMAT& cf) {
    if (TerEditor* h = GetEngineWindow()) TerSetTypeface(h, GetCharFormatFace(cf), true);
}

void CTavrinView::OnFontSizeSetFormat(CHARFORMAT& cf) {
    // The box's height is in twips; the engine takes twips as a negative size.
    if (TerEditor* h = GetEngineWindow()) TerSetFontSize(h, -std::abs(cf.yHeight), true);
}

// Reports only the caret's face to the size box. The size itself is not filled in.
bool CTavrinView::OnFontSizeGetFormat(CHARFORMAT& cf) {
    QString face;
    if (!GetCaretFont(&face, nullptr, nullptr)) return false;
    cf.dwMask = kFaceAndCharsetMask;
    SetCharFormatFace(cf, face);
    return true;
}

// A focused box is left alone, so the caret's font does not overwrite what the user is typing. The
// command stays enabled even without an engine window.
void CTavrinView::OnUpdateFontName(CCmdUI* pCmdUI) {
    auto* box = qobject_cast<CXTPControlFontComboBox*>(pCmdUI->m_pControl);
    QString face;
    if (box && !box->IsFocused() && GetCaretFont(&face, nullptr, nullptr)) {
        CHARFORMAT cf;
        cf.dwMask = kFaceAndCharsetMask;
        SetCharFormatFace(cf, face);
        box->SetCharFormat(cf);
    }
    pCmdUI->Enable(true);
}

// Same focus rule as the name box. The twip size goes to the box as read.
void CTavrinView::OnUpdateFontSize(CCmdUI* pCmdUI) {
    auto* box = qobject_cast<CXTPControlSizeComboBox*>(pCmdUI->m_pControl);
    int twips = 0;
    if (box && !box->IsFocused() && GetCaretFont(nullptr, &twips, nullptr)) box->SetTwipSize(twips);
    pCmdUI->Enable(true);
}

// Fills the dialog from the caret font and writes back every attribute it offers, not only the
// changed ones.
void CTavrinView::OnFormatFont() {
    TerEditor* h = GetEngineWindow();
    QString face;
    int twips = 0;
    unsigned style = 0;
    if (!h || !GetCaretFont(&face, &twips, &style)) return;
    QFont font(face);
    // The engine size is in twips, 20 to the point: 240 twips opens as 12 pt. A size of zero or
    // less keeps QFont's default.
    if (twips > 0) font.setPointSizeF(twips / 20.0);
    font.setWeight(style & TER_STYLE_BOLD ? QFont::Bold : QFont::Normal);
    font.setItalic(style & TER_STYLE_ITALIC);
    font.setUnderline(style & TER_STYLE_UNDERLINE);
    font.setStrikeOut(style & TER_STYLE_STRIKEOUT);
    CFontDialog dlg(font, true, this);
    // Preselecting black makes an untouched colour list read back as 0, which the check at the end
    // skips.
    dlg.SetColor(0);
    if (RunModalDialog(&dlg) != QDialog::Accepted) return;
    const QFont chosen = dlg.GetSelectedFont();
    // Semibold and heavier count as bold: the engine knows bold or not.
    TerSetCharStyle(h, TER_STYLE_BOLD, chosen.weight() >= QFont::DemiBold, false);
    TerSetCharStyle(h, TER_STYLE_ITALIC, chosen.italic(), false);
    TerSetCharStyle(h, TER_STYLE_UNDERLINE, chosen.underline(), false);
    TerSetCharStyle(h, TER_STYLE_STRIKEOUT, chosen.strikeOut(), false);
    // The size is rounded to tenths of a point and doubled into twips: 10.5 pt gives 105 tenths,
    // which gives -210, that is 210 twips in the engine's negative form.
    const int tenths = static_cast<int>(std::lround(chosen.pointSizeF() * 10.0));
    if (tenths > 0) TerSetFontSize(h, -(2 * tenths), false);
    TerSetTypeface(h, chosen.family(), true);
    // Black is the list's first entry and means "leave the colour as it is".
    const std::uint32_t color = dlg.GetColor();
    if (color != 0) TerSetTextColor(h, color, false);
}

// ---- Galleries ---------------------------------------------------------------------------------

QAbstractButton* CTavrinView::FindGalleryButton(CXTPControlSelector* pControl) {
    // Searches the control's parent bar for the gallery's cancel button, the one whose commandId
    // is 2138 or 2141. The first match wins.
    QWidget* bar = pControl ? pControl->parentWidget() : nullptr;
    if (!bar) return nullptr;
    for (QAbstractButton* b : bar->findChildren<QAbstractButton*>()) {
        const int id = b->property("commandId").toInt();
        if (id == 2138 || id == 2141) return b;
    }
    return nullptr;
}

void CTavrinView::OnTableGallery(CXTPControlSelector* pControl) {
    TerEditor* h = GetEngineWindow();
    // The class check keeps the columns selector from inserting a table.
    if (!h || !pControl || !pControl->inherits("CControlTable")) return;
    const QSize size = pControl->GetSize();
    // Height is rows and width is columns: a selection 3 wide and 2 high inserts 2 rows of 3
    // cells.
    if (size.width() >= 1 && size.height() >= 1) TerInsertTable(h, size.height(), size.width(), true);
}

void CTavrinView::OnColumnsGallery(CXTPControlSelector* pControl) {
    TerEditor* h = GetEngineWindow();
    if (!h || !pControl || !pControl->inherits("CControlColumns")) return;
    const int count = pControl->GetSize().width();
    if (count < 1) return;
    // The section's current values are read first, and two of them are passed back, so only the
    // column count changes. When the count is already equal, or the read fails, nothing is set.
    int columns = 0, v2 = 0, v3 = 0, v4 = 0;
    if (TerGetSectionColumns(h, &columns, &v2, &v3, &v4) && columns != count)
        TerSetSectionColumns(h, count, v2, v3);
}

// Rewrites the cancel button's caption while the pointer moves over the gallery. For a table, a
// selection 4 wide and 2 high reads height first, as 2 x 4. A size of zero falls back to the
// cancel string.
void CTavrinView::OnGalleryHover(CXTPControlSelector* pControl, bool bTable) {
    QAbstractButton* button = FindGalleryButton(pControl);
    if (!button) return;
    const QSize size = pControl->GetSize();
    QString caption;
    if (bTable)
        caption = size.width() == 0 && size.height() == 0
                      ? LoadStringResource(2138)
                      : FormatString(QStringLiteral("%ld x %ld Tabelle"),
                                     {QString::number(size.height()), QString::number(size.width())});
    else
        caption = size.width() == 0
                      ? LoadStringResource(2141)
                      : FormatString(QStringLiteral("%ld Spalten"), {QString::number(size.width())});
    button->setText(caption);
    // Stretches the button across all visible items so a longer caption fits.
    button->setFixedWidth(pControl->GetItemsVisible().width() * pControl->GetItemSize().width());
    // Cleared tips stop the old text from showing over the new caption.
    button->setStatusTip(QString());
    button->setToolTip(QString());
    button->update();
}

void CTavrinView::OnTableGalleryHover(CXTPControlSelector* pControl) {
    OnGalleryHover(pControl, true);
}

void CTavrinView::OnColumnsGalleryHover(CXTPControlSelector* pControl) {
    OnGalleryHover(pControl, false);
}

// ---- Registration ------------------------------------------------------------------------------

void CTavrinView::RegisterFormatCommands() {
    CommandTable* t = GetCommandTable();
    if (!t) return;
    const auto route = CommandRoute::View;
    // Shared update handler for commands that are never disabled.
    auto always = [](CCmdUI* ui) { ui->Enable(true); };
    t->setUpdateHandler(32818, this, route, [this](CCmdUI* ui) { OnUpdateFontName(ui); });
    t->setUpdateHandler(32819, this, route, [this](CCmdUI* ui) { OnUpdateFontSize(ui); });
    t->setHandler(32833, this, route, [this] { OnFormatFont(); });
    t->setUpdateHandler(32833, this, route, always);
    for (int kind = 0; kind < 4; ++kind) {
        const ColorPickerIds& p = kPickers[kind];
        t->setHandler(p.button, this, route, [this, kind] { OnColorButton(kind); });
        // The button shows the remembered colour, which it applies on a click.
        t->setUpdateHandler(p.button, this, route, [this, kind](CCmdUI* ui) {
            if (auto* button = qobject_cast<CXTPControlPopupColor*>(ui->m_pControl))
                button->SetColor(RememberedColor(kind));
            ui->Enable(true);
        });
        // The grid instead marks the colour at the caret.
        t->setUpdateHandler(p.grid, this, route, [this, kind](CCmdUI* ui) {
            if (auto* grid = qobject_cast<CXTPControlColorSelector*>(ui->m_pControl))
                grid->SetColor(GetCaretColor(kind));
            ui->Enable(true);
        });
        t->setHandler(p.special, this, route, [this, kind] { OnColorSpecial(kind); });
        // Only the "Keine" items check themselves, and only when the caret has no background.
        if (p.specialChecks)
            t->setUpdateHandler(p.special, this, route, [this, kind](CCmdUI* ui) {
                ui->Enable(true);
                ui->SetCheck(GetCaretColor(kind) == TER_COLOR_NONE ? 1 : 0);
            });
        else
            t->setUpdateHandler(p.special, this, route, always);
        t->setHandler(p.more, this, route, [this, kind] { OnColorMore(kind); });
        t->setUpdateHandler(p.more, this, route, always);
    }
    // The galleries' cancel items close their popup and change nothing.
    for (int id : {2138, 2141}) {
        // An empty handler: the click only closes the popup.
        t->setHandler(id, this, route, [] {});
        t->setUpdateHandler(id, this, route, always);
    }
}
