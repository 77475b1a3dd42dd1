#include "dialogs.h"

#include "logobutton.h"
#include "stringtable.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int kLogoId = 1001;

QLabel* addLabel(QWidget* parent, const QString& text, int x, int y, int w, int h,
                 const QString& name = QString()) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, h);
    if (!name.isEmpty()) l->setObjectName(name);
    return l;
}

void addRule(QWidget* parent, int x, int y, int w) {
    auto* f = new QFrame(parent);
    f->setGeometry(x, y, w, 1);
    f->setAutoFillBackground(true);
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, Qt::black);
    f->setPalette(pal);
}

// The contact lines shared by the splash and the about box; returns the next free line.
int addContactLines(QWidget* parent, int x, int y, bool withMailAndWeb) {
    const int lh = 18;
    const int cap = 60;
    addLabel(parent, QStringLiteral("Post:"), x, y, cap, lh);
    addLabel(parent, QString::fromUtf16(MakerContact::kCompany), x + cap, y, 220, lh);
    y += lh;
    addLabel(parent, QString::fromUtf16(MakerContact::kStreet), x + cap, y, 220, lh);
    y += lh;
    addLabel(parent, QString::fromUtf16(MakerContact::kCity), x + cap, y, 220, lh);
    y += lh + 4;
    addLabel(parent, QStringLiteral("Tel.:"), x, y, cap, lh);
    addLabel(parent, QString::fromUtf16(MakerContact::kPhone), x + cap, y, 220, lh);
    y += lh;
    addLabel(parent, QStringLiteral("Fax:"), x, y, cap, lh);
    addLabel(parent, QString::fromUtf16(MakerContact::kFax), x + cap, y, 220, lh);
    y += lh;
    if (withMailAndWeb) {
        addLabel(parent, QStringLiteral("E-Mail:"), x, y, cap, lh);
        addLabel(parent, QString::fromUtf16(MakerContact::kMail), x + cap, y, 220, lh);
        y += lh;
        addLabel(parent, QStringLiteral("Web:"), x, y, cap, lh);
        addLabel(parent, QString::fromUtf16(MakerContact::kWeb), x + cap, y, 220, lh);
        y += lh;
    }
    return y;
}

} // namespace

void ApplyLogoLayout(QWidget* dialog, CLogoButton* logo) {
    if (logo->LoadBitmaps(logo->text())) logo->SizeToContent();
    const QMargins m = dialog->contentsMargins();
    const QRect L = logo->geometry().translated(-m.left(), -m.top());
    const int H = dialog->height() - m.top() - m.bottom();
    const int lr = L.left() + L.width(); // right edge, exclusive
    const int lb = L.top() + L.height();
    const int dy = L.top() + lb > H ? (L.top() + lb - H) / 2 : 0;
    const int dx = L.left() + (lr - L.left()) / 2;
    const QRect W = dialog->geometry();
    dialog->setGeometry(W.adjusted(-dx, -dy, dx, dy));
    for (QObject* o : dialog->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w == logo || w->isWindow()) continue;
        w->move(w->x() + L.left() + lr, w->y());
    }
    // Centre on the screen.
    if (const QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen()) {
        QRect g = dialog->geometry();
        g.moveCenter(screen->availableGeometry().center());
        dialog->move(g.topLeft());
    }
}

CSplashDlg::CSplashDlg(int nDialogId, QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_pLogo(new CLogoButton(QColor(240, 240, 240))), m_nDialogId(nDialogId) {
    setObjectName(QStringLiteral("Splash"));
}

CSplashDlg::~CSplashDlg() {
    // The logo belongs to the window once it exists.
    if (!m_pLogo->parent()) delete m_pLogo;
}

bool CSplashDlg::CreateModeless(QWidget* parent) {
    if (m_bCreated) return true;
    if (parent) setParent(parent, windowFlags());
    m_bCreated = true;
    OnInitDialog();
    return true;
}

void CSplashDlg::OnInitDialog() {
    setWindowTitle(LoadStringResource(10054));
    // The 2-pixel black frame lies outside the client area.
    setContentsMargins(2, 2, 2, 2);
    setAutoFillBackground(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    m_pLogo->setParent(this);
    m_pLogo->setObjectName(QString::number(kLogoId));
    m_pLogo->setText(QStringLiteral("LOGO"));
    m_pLogo->setEnabled(false);
    m_pLogo->setGeometry(2, 2, 6, 6);
    const int x = 2 + 12;
    m_pVersion = addLabel(this, m_strVersionText, x, 2 + 10, 300, 20, QStringLiteral("1093"));
    QFont f = m_pVersion->font();
    f.setBold(true);
    m_pVersion->setFont(f);
    addRule(this, x, 2 + 36, 300);
    const int y = addContactLines(this, x, 2 + 46, true);
    addRule(this, x, y + 6, 300);
    resize(x + 300 + 12 + 2, y + 16 + 2);
    ApplyLogoLayout(this, m_pLogo);
}

void CSplashDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRect(0, 0, width(), 2), Qt::black);
    p.fillRect(QRect(0, height() - 2, width(), 2), Qt::black);
    p.fillRect(QRect(0, 0, 2, height()), Qt::black);
    p.fillRect(QRect(width() - 2, 0, 2, height()), Qt::black);
    const QRect logo = m_pLogo->geometry();
    p.fillRect(QRect(logo.left() + logo.width(), 2, 2, height() - 4), Qt::black);
}

CAboutDlg::CAboutDlg(int nDialogId, QWidget* parent)
    : QDialog(parent), m_pLogo(new CLogoButton(QColor())), m_nDialogId(nDialogId) {
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QString::fromUtf8("\u00dcber Norvello Tavrin Desk"));
    m_pLogo->m_crBackground = palette().color(QPalette::Button);
}

CAboutDlg::~CAboutDlg() {
    if (!m_pLogo->parent()) delete m_pLogo;
}

void CAboutDlg::setVisible(bool visible) {
    if (visible && !m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::setVisible(visible);
}

void CAboutDlg::OnInitDialog() {
    m_pLogo->setParent(this);
    m_pLogo->setObjectName(QString::number(kLogoId));
    m_pLogo->setText(QStringLiteral("LOGO"));
    m_pLogo->setEnabled(false);
    m_pLogo->setGeometry(0, 0, 6, 6);
    const int x = 12;
    m_pVersion = addLabel(this, m_strVersionText, x, 10, 300, 20, QStringLiteral("1093"));
    addRule(this, x, 36, 300);
    int y = addContactLines(this, x, 46, false);
    const int lh = 18;
    addLabel(this, QStringLiteral("E-Mail:"), x, y, 60, lh);
    // The mail scheme is "mailto:" followed by the address, without slashes.
    const QString mail = QString::fromUtf16(MakerContact::kMail);
    m_linkMail = addLabel(this, QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(mail), x + 60, y, 220, lh,
                          QStringLiteral("1019"));
    y += lh;
    const QString web = QString::fromUtf16(MakerContact::kWeb);
    addLabel(this, QStringLiteral("Internet:"), x, y, 60, lh);
    m_linkWeb = addLabel(this, QStringLiteral("<a href=\"%1\">%1</a>").arg(web), x + 60, y, 220, lh,
                         QStringLiteral("1020"));
    for (QLabel* l : {m_linkMail, m_linkWeb}) {
        l->setTextFormat(Qt::RichText);
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        l->setOpenExternalLinks(true);
    }
    y += lh;
    addRule(this, x, y + 6, 300);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    ok->setGeometry(x + 300 - 80, y + 16, 80, 26);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    resize(x + 300 + 12, y + 16 + 26 + 10);
    ApplyLogoLayout(this, m_pLogo);
}

CDictionaryInfoDlg::CDictionaryInfoDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DictionaryInfo"));
    setWindowTitle(QString::fromUtf8("Infos zum W\u00f6rterbuch"));
    const struct {
        const char* caption;
        int id;
    } rows[] = {{"Titel:", 1000},
                {"Version:", 1093},
                {"Erstellungsdatum:", 1009},
                {"W\u00f6rter:", 1006},
                {"Verkn\u00fcpfungen:", 1007},
                {"W\u00f6rterbuchdatei:", 1008}};
    int y = 12;
    for (const auto& r : rows) {
        addLabel(this, QString::fromUtf8(r.caption), 12, y, 120, 20);
        QLabel* value = addLabel(this, QString(), 136, y, 380, 20, QString::number(r.id));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        y += 24;
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    ok->setGeometry(436, y + 8, 80, 26);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(528, y + 8 + 26 + 12);
}

void CDictionaryInfoDlg::UpdateData() {
    const struct {
        int id;
        const QString* text;
    } fields[] = {{1008, &m_strInfoFile},    {1009, &m_strInfoDate},  {1007, &m_strInfoLinks},
                  {1093, &m_strInfoVersion}, {1006, &m_strInfoWords}, {1000, &m_strInfoTitle}};
    for (const auto& f : fields)
        if (auto* l = findChild<QLabel*>(QString::number(f.id))) l->setText(*f.text);
}

void CDictionaryInfoDlg::showEvent(QShowEvent* e) {
    UpdateData();
    QDialog::showEvent(e);
}
