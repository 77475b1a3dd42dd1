// Opens the targets of hyperlinks that the user clicks in a document. The program uses the
// desktop's handler; a test installs its own opener and restores the default afterwards.
#pragma once

#include <QUrl>

class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // True when the desktop accepted the target.
    virtual bool open(const QUrl& url) = 0;
};

// The opener in effect. Setting null restores the default one (QDesktopServices).
LinkOpener& GetLinkOpener();
void SetLinkOpener(LinkOpener* opener);

class QString;

// How a clicked link is treated. Web and mail addresses open at once; any other target is
// shown to the user first; a target that is a program is never opened, because a document
// from elsewhere must not be able to run anything.
enum class LinkAction { None, Open, Ask, Refuse };

// The action for a link target and the address to open (for Open and Ask).
LinkAction ClassifyLinkTarget(const QString& target, QUrl* url);
