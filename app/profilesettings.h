// Accessors of the program's profile values, the window-placement string and lists of
// integers. Each operation reads or writes one value; callers make a temporary instance.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <cstdint>

// A window placement as the program stores it: flags, show command, minimised and
// maximised positions and the normal rectangle.
struct WINDOWPLACEMENT {
    std::uint32_t length = 44;
    std::uint32_t flags = 0;
    std::uint32_t showCmd = 0;
    int ptMinPositionX = 0, ptMinPositionY = 0;
    int ptMaxPositionX = 0, ptMaxPositionY = 0;
    int rcNormalLeft = 0, rcNormalTop = 0, rcNormalRight = 0, rcNormalBottom = 0;
    bool operator==(const WINDOWPLACEMENT&) const = default;
};

inline constexpr std::uint32_t WPF_RESTORETOMAXIMIZED = 2;

// Shown maximised; normal rectangle from 10 % to 90 % of the primary screen.
WINDOWPLACEMENT DefaultWindowPlacement();
// The same from a given screen size (truncated toward zero).
WINDOWPLACEMENT DefaultWindowPlacement(int screenWidth, int screenHeight);

class CProfileSettings {
public:
    // Font values of a section.
    QString GetFaceName(const QString& section, const QString& def);
    bool WriteFaceName(const QString& section, const QString& text);
    QString GetStyleName(const QString& section, const QString& def);
    bool WriteStyleName(const QString& section, const QString& text);
    int GetHeight(const QString& section, int def);
    bool WriteHeight(const QString& section, int n);
    int GetWeight(const QString& section, int def);
    bool WriteWeight(const QString& section, int n);
    int GetStyle(const QString& section, int def);
    bool WriteStyle(const QString& section, int n);
    int GetColor(const QString& section, int def);
    bool WriteColor(const QString& section, int n);

    // Section Settings.
    int GetTopLevelItems();
    bool WriteTopLevelItems(int n);
    QString GetUserWordsFileNameGer();
    QString GetUserWordsFileNameEng();
    QString GetUserWordsFileNameFren();
    QString GetUserWordsFileNameItal();
    QString GetUserWordsFileNameSpan();
    bool WriteUserWordsFileNameGer(const QString& path);
    bool WriteUserWordsFileNameEng(const QString& path);
    bool WriteUserWordsFileNameFren(const QString& path);
    bool WriteUserWordsFileNameItal(const QString& path);
    bool WriteUserWordsFileNameSpan(const QString& path);
    QString GetLastOpenedKnowledgeBase();

    // Placement and lists.
    bool WriteWindowPlacement(const QString& section, const QString& value, const WINDOWPLACEMENT& wp);
    bool ReadWindowPlacement(const QString& section, const QString& value, WINDOWPLACEMENT& wp,
                             const WINDOWPLACEMENT& def);
    bool GetProfileIntList(const QString& section, const QString& value, int* pValues, int nCount,
                           const int* pDefaults);
    bool WriteProfileIntList(const QString& section, const QString& value, const int* pValues, int nCount);
    QRect GetProfileRect(const QString& section, const QString& value, const QRect& def);
    bool WriteProfileRect(const QString& section, const QString& value, const QRect& rect);
};

// A placement read from the settings, made safe to show on the given screens (their available
// areas): a show command a placement cannot hold (also hiding) becomes the normal one; a normal
// rectangle that is empty or wider or higher than an int can say gets the default's rectangle, as
// does one that lies on no screen; one that lies mostly off the screens is fitted to the screen
// that holds most of it. A rectangle mostly on the screens is kept exactly.
WINDOWPLACEMENT CheckWindowPlacement(const WINDOWPLACEMENT& wp, const WINDOWPLACEMENT& def,
                                     const QList<QRect>& screens);
// The same on the screens the program runs on now.
WINDOWPLACEMENT CheckWindowPlacement(const WINDOWPLACEMENT& wp, const WINDOWPLACEMENT& def);

// The text forms, also used on their own.
QString FormatWindowPlacement(const WINDOWPLACEMENT& wp);
bool ParseWindowPlacement(const QString& text, WINDOWPLACEMENT& wp);
bool ParseIntList(const QString& text, int* pValues, int nCount);
QString FormatIntList(const int* pValues, int nCount);
