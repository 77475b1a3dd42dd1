/*
 * Converts stored profile text into window placements, integer lists and rectangles, and back
 * again, and checks a stored placement against the screens before it is used. Placements and lists
 * are stored as comma-separated decimal text. FormatWindowPlacement and ParseWindowPlacement
 * mirror each other, as do FormatIntList and ParseIntList, and the rectangle accessors use the
 * list pair with four values. Each CProfileSettings method maps one key to a single Profile read
 * or write, some under the caller's section and the rest under Settings. CheckWindowPlacement
 * works on 64-bit Span copies, so corner arithmetic on stored values does not overflow int.
 */
#include "profilesettings.h"

#include "profile.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {
const QString kSettings = QStringLiteral("Settings");

// Show commands a stored placement may hold: from the normal one (1) to forced minimising (11).
constexpr std::uint32_t kShowNormal = 1;
constexpr std::uint32_t kLastShowCommand = 11;

// A rectangle in 64 bits, right and bottom exclusive, so no corner of a stored one overflows.
struct Span {
    std::int64_t left, top, right, bottom;
    std::int64_t width() const { return right - left; }
    std::int64_t height() const { return bottom - top; }
};

Span SpanOf(const QRect& r) {
    // Right and bottom are computed in 64 bits, so a screen at the edge of the int range still
    // gets exclusive corners.
    return {r.left(), r.top(), std::int64_t{r.left()} + r.width(), std::int64_t{r.top()} + r.height()};
}

// Both sides stay within int range here, so the product fits.
std::int64_t OverlapArea(const Span& a, const Span& b) {
    const std::int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const std::int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}
} // namespace

WINDOWPLACEMENT DefaultWindowPlacement(int screenWidth, int screenHeight) {
    WINDOWPLACEMENT wp;
    wp.length = 44;
    wp.flags = WPF_RESTORETOMAXIMIZED;
    wp.showCmd = 3; // maximised
    wp.rcNormalLeft = static_cast<int>(0.1 * screenWidth);
    wp.rcNormalTop = static_cast<int>(0.1 * screenHeight);
    // Values are truncated toward zero: a 1920 x 1080 screen gives 192, 108, 1728, 972.
    wp.rcNormalRight = static_cast<int>(0.9 * screenWidth);
    wp.rcNormalBottom = static_cast<int>(0.9 * screenHeight);
    return wp;
}

WINDOWPLACEMENT DefaultWindowPlacement() {
    QSize size(1024, 768);
    // Without a primary screen, the default rectangle comes from 1024 x 768.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) size = screen->size();
    return DefaultWindowPlacement(size.width(), size.height());
}

WINDOWPLACEMENT CheckWindowPlacement(const WINDOWPLACEMENT& wp, const WINDOWPLACEMENT& def,
                                     const QList<QRect>& screens) {
    WINDOWPLACEMENT out = wp;
    // Any show command outside 1..11, including 0, becomes 1; all others, maximised included, pass
    // through unchanged.
    if (out.showCmd < kShowNormal || out.showCmd > kLastShowCommand) out.showCmd = kShowNormal;
    // Copies only the default's rectangle; the show command and the other fields keep whatever the
    // earlier steps left in out.
    const auto useDefaultRect = [&] {
        out.rcNormalLeft = def.rcNormalLeft;
        out.rcNormalTop = def.rcNormalTop;
        out.rcNormalRight = def.rcNormalRight;
        out.rcNormalBottom = def.rcNormalBottom;
        return out;
    };
    const Span rect{wp.rcNormalLeft, wp.rcNormalTop, wp.rcNormalRight, wp.rcNormalBottom};
    constexpr std::int64_t kMaxSide = std::numeric_limits<int>::max();
    // Widths and heights come from the 64-bit corners, so a stored left of INT_MIN with a right of
    // INT_MAX measures more than kMaxSide and falls back to the default instead of overflowing.
    if (rect.width() <= 0 || rect.height() <= 0 || rect.width() > kMaxSide || rect.height() > kMaxSide)
        return useDefaultRect();
    // The screens of a desktop do not overlap, so their shares add up to what can be seen.
    const std::int64_t area = rect.width() * rect.height();
    std::int64_t visible = 0, bestShare = 0;
    const QRect* best = nullptr;
    for (const QRect& screen : screens) {
        if (screen.isEmpty()) continue;
        const std::int64_t share = OverlapArea(rect, SpanOf(screen));
        // Capping at the area keeps visible no larger than the rectangle itself.
        visible = std::min(area, visible + share);
        if (share > bestShare) {
            bestShare = share;
            best = &screen;
        }
    }
    // Reached when no screen shares any area with the rectangle, or when the list holds no
    // non-empty screen.
    if (!best) return useDefaultRect();
    // The rectangle is kept when at least half of it is visible: a 1000 x 800 rectangle needs
    // 400,000 of its 800,000 points on the screens.
    if (visible * 2 >= area) return out;
    // Mostly off the screens: no larger than the screen that holds most of it, and on it.
    const Span screen = SpanOf(*best);
    const std::int64_t w = std::min(rect.width(), screen.width());
    const std::int64_t h = std::min(rect.height(), screen.height());
    // Clamping to right minus w keeps the whole width on the screen. For example, rectangle
    // 1800,100,2800,900 on a 0,0,1920,1080 screen shows only 96,000 points, so it keeps its 1000 x
    // 800 size, left becomes clamp(1800, 0, 920) = 920, and the result is 920,100,1920,900.
    const std::int64_t left = std::clamp(rect.left, screen.left, screen.right - w);
    const std::int64_t top = std::clamp(rect.top, screen.top, screen.bottom - h);
    out.rcNormalLeft = static_cast<int>(left);
    out.rcNormalTop = static_cast<int>(top);
    out.rcNormalRight = static_cast<int>(left + w);
    out.rcNormalBottom = static_cast<int>(top + h);
    return out;
}

WINDOWPLACEMENT CheckWindowPlacement(const WINDOWPLACEMENT& wp, const WINDOWPLACEMENT& def) {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return CheckWindowPlacement(wp, def, areas);
}

QString FormatWindowPlacement(const WINDOWPLACEMENT& wp) {
    // Ten fields of at most 11 characters each plus nine commas need 119 bytes, so 160 bytes
    // always hold the text.
    char buf[160];
    std::snprintf(buf, sizeof buf, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", wp.flags, wp.showCmd, wp.ptMinPositionX,
                  wp.ptMinPositionY, wp.ptMaxPositionX, wp.ptMaxPositionY, wp.rcNormalLeft, wp.rcNormalTop,
                  wp.rcNormalRight, wp.rcNormalBottom);
    return QString::fromLatin1(buf);
}

bool ParseWindowPlacement(const QString& text, WINDOWPLACEMENT& wp) {
    const QByteArray bytes = text.toLatin1();
    WINDOWPLACEMENT r;
    // The fields are read into unsigned locals because %u needs unsigned int, then copied into the
    // fixed-width fields.
    unsigned flags = 0, showCmd = 0;
    // All ten fields must convert; if fewer do, wp is left untouched and false is returned. Any
    // text after the tenth field is ignored.
    if (std::sscanf(bytes.constData(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", &flags, &showCmd, &r.ptMinPositionX,
                    &r.ptMinPositionY, &r.ptMaxPositionX, &r.ptMaxPositionY, &r.rcNormalLeft, &r.rcNormalTop,
                    &r.rcNormalRight, &r.rcNormalBottom) != 10)
        return false;
    r.length = 44;
    r.flags = flags;
    r.showCmd = showCmd;
    wp = r;
    return true;
}

bool ParseIntList(const QString& text, int* pValues, int nCount) {
    // Empty text or a non-positive count fails before anything is read, so the caller falls back
    // to its defaults.
    if (text.isEmpty() || nCount <= 0) return false;
    const QByteArray bytes = text.toLatin1();
    const char* p = bytes.constData();
    // Values collect in a local vector and reach pValues only after all nCount have parsed, so a
    // failed parse leaves pValues as it was.
    std::vector<int> values(static_cast<std::size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        long v = 0;
        if (i + 1 < nCount) {
            // Each value except the last must be followed by a comma; the scan then moves past the
            // first comma found from p.
            if (std::sscanf(p, "%ld,", &v) != 1) return false;
            const char* comma = std::strchr(p, ',');
            if (!comma) return false;
            p = comma + 1;
        } else if (std::sscanf(p, "%ld", &v) != 1) {
            return false;
        }
        values[static_cast<std::size_t>(i)] = static_cast<int>(v);
    }
    std::copy(values.begin(), values.end(), pValues);
    return true;
}

QString FormatIntList(const int* pValues, int nCount) {
    QString out;
    for (int i = 0; i < nCount; ++i) {
        out += QString::number(pValues[i]);
        // No trailing comma is written, so the output is exactly what ParseIntList expects for
        // nCount values; nCount 0 gives an empty string.
        if (i + 1 < nCount) out += QLatin1Char(',');
    }
    return out;
}

// Each font accessor reads or writes one fixed key in the caller's section and passes the caller's
// default on to Profile.
QString CProfileSettings::GetFaceName(const QString& section, const QString& def) {
    return Profile::getString(section, QStringLiteral("FaceName"), def);
}
bool CProfileSettings::WriteFaceName(const QString& section, const QString& text) {
    return Profile::writeString(section, QStringLiteral("FaceName"), text);
}
QString CProfileSettings::GetStyleName(const QString& section, const QString& def) {
    return Profile::getString(section, QStringLiteral("StyleName"), def);
}
bool CProfileSettings::WriteStyleName(const QString& section, const QString& text) {
    return Profile::writeString(section, QStringLiteral("StyleName"), text);
}
int CProfileSettings::GetHeight(const QString& section, int def) {
    return Profile::getInt(section, QStringLiteral("Height"), def);
}
bool CProfileSettings::WriteHeight(const QString& section, int n) {
    return Profile::writeInt(section, QStringLiteral("Height"), n);
}
int CProfileSettings::GetWeight(const QString& section, int def) {
    return Profile::getInt(section, QStringLiteral("Weight"), def);
}
bool CProfileSettings::WriteWeight(const QString& section, int n) {
    return Profile::writeInt(section, QStringLiteral("Weight"), n);
}
int CProfileSettings::GetStyle(const QString& section, int def) {
    return Profile::getInt(section, QStringLiteral("Style"), def);
}
bool CProfileSettings::WriteStyle(const QString& section, int n) {
    return Profile::writeInt(section, QStringLiteral("Style"), n);
}
int CProfileSettings::GetColor(const QString& section, int def) {
    return Profile::getInt(section, QStringLiteral("Color"), def);
}
bool CProfileSettings::WriteColor(const QString& section, int n) {
    return Profile::writeInt(section, QStringLiteral("Color"), n);
}

int CProfileSettings::GetTopLevelItems() {
    // Read as unsigned, so a negative stored value counts as huge and ends at the top.
    const std::uint32_t n = Profile::getDword(kSettings, QStringLiteral("TopLevelItems"), 20);
    return static_cast<int>(std::clamp<std::uint32_t>(n, 3, 250));
}

bool CProfileSettings::WriteTopLevelItems(int n) {
    // The same 3..250 bounds apply on writing, so 1 is stored as 3 and 500 as 250.
    return Profile::writeInt(kSettings, QStringLiteral("TopLevelItems"), std::clamp(n, 3, 250));
}

// These keys live in the Settings section, and the getters pass no default.
QString CProfileSettings::GetUserWordsFileNameGer() {
    return Profile::getString(kSettings, QStringLiteral("UserWordsFileNameGer"));
}
QString CProfileSettings::GetUserWordsFileNameEng() {
    return Profile::getString(kSettings, QStringLiteral("UserWordsFileNameEng"));
}
QString CProfileSettings::GetUserWordsFileNameFren() {
    return Profile::getString(kSettings, QStringLiteral("UserWordsFileNameFren"));
}
QString CProfileSettings::GetUserWordsFileNameItal() {
    return Profile::getString(kSettings, QStringLiteral("UserWordsFileNameItal"));
}
QString CProfileSettings::GetUserWordsFileNameSpan() {
    return Profile::getString(kSettings, QStringLiteral("UserWordsFileNameSpan"));
}
bool CProfileSettings::WriteUserWordsFileNameGer(const QString& path) {
    return Profile::writeString(kSettings, QStringLiteral("UserWordsFileNameGer"), path);
}
bool CProfileSettings::WriteUserWordsFileNameEng(const QString& path) {
    return Profile::writeString(kSettings, QStringLiteral("UserWordsFileNameEng"), path);
}
bool CProfileSettings::WriteUserWordsFileNameFren(const QString& path) {
    return Profile::writeString(kSettings, QStringLiteral("UserWordsFileNameFren"), path);
}
bool CProfileSettings::WriteUserWordsFileNameItal(const QString& path) {
    return Profile::writeString(kSettings, QStringLiteral("UserWordsFileNameItal"), path);
}
bool CProfileSettings::WriteUserWordsFileNameSpan(const QString& path) {
    return Profile::writeString(kSettings, QStringLiteral("UserWordsFileNameSpan"), path);
}
QString CProfileSettings::GetLastOpenedKnowledgeBase() {
    return Profile::getString(kSettings, QStringLiteral("LastOpenedKnowledgeBase"));
}

bool CProfileSettings::WriteWindowPlacement(const QString& section, const QString& value,
                                            const WINDOWPLACEMENT& wp) {
    return Profile::writeString(section, value, FormatWindowPlacement(wp));
}

bool CProfileSettings::ReadWindowPlacement(const QString& section, const QString& value, WINDOWPLACEMENT& wp,
                                           const WINDOWPLACEMENT& def) {
    const QString text = Profile::getString(section, value);
    // A missing or empty entry is not an error: the default is handed back and true is returned.
    if (text.isEmpty()) {
        wp = def;
        return true;
    }
    // Unparsable text returns false and leaves wp as the caller passed it.
    return ParseWindowPlacement(text, wp);
}

bool CProfileSettings::GetProfileIntList(const QString& section, const QString& value, int* pValues,
                                         int nCount, const int* pDefaults) {
    if (ParseIntList(Profile::getString(section, value), pValues, nCount)) return true;
    // Never a mix: a list that does not hold all values gives every default.
    std::copy(pDefaults, pDefaults + std::max(nCount, 0), pValues);
    return false;
}

bool CProfileSettings::WriteProfileIntList(const QString& section, const QString& value, const int* pValues,
                                           int nCount) {
    return Profile::writeString(section, value, FormatIntList(pValues, nCount));
}

QRect CProfileSettings::GetProfileRect(const QString& section, const QString& value, const QRect& def) {
    // Stored as left, top, right, bottom, with right and bottom exclusive, the same form
    // WriteProfileRect writes; for example, QRect(10, 20, 100, 50) becomes 10, 20, 110, 70.
    const int d[4] = {def.left(), def.top(), def.left() + def.width(), def.top() + def.height()};
    int v[4];
    GetProfileIntList(section, value, v, 4, d);
    return QRect(QPoint(v[0], v[1]), QSize(v[2] - v[0], v[3] - v[1]));
}

bool CProfileSettings::WriteProfileRect(const QString& section, const QString& value, const QRect& rect) {
    const int v[4] = {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    return WriteProfileIntList(section, value, v, 4);
}
