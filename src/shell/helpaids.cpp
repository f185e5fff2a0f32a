#include "shell/helpaids.h"

#include "platform/messages.h"
#include "base/appinfo.h"
#include "shell/assistantlinks.h"
#include "shell/frmbrowser.h"
#include "shell/maincommands.h"
#include "shell/manualstate.h"
#include "shell/mdihost.h"
#include "shell/settings.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QHBoxLayout>
#include <QLayout>
#include <QMdiArea>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStringDecoder>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QPointer<frmBrowser> g_browser;
QPointer<QWidget> g_manual;
std::function<void(bool)> g_manualState;

const QString FolderName = QStringLiteral("Помощник ВПО");
const QString StartPageName = QStringLiteral("index.htm");
const QString ManualBaseName = QStringLiteral("Руководство пользователя");

QString programDir() { return QCoreApplication::applicationDirPath(); }

// Placements are kept in twips, as they always were.
double twipsPerPixel(const QWidget *w) { return 1440.0 / (w && w->logicalDpiX() > 0 ? w->logicalDpiX() : 96); }

void setPlacement(const QString &key, double twips)
{
    SaveSetting(QStringLiteral("Settings"), key, QString::number(qRound(twips)));
}

// A stored number, or the current value when the stored text is not a number.
double storedPlacement(const QString &key, double current, const QString &defaultText)
{
    bool ok = false;
    const double v = GetSetting(QStringLiteral("Settings"), key, defaultText).trimmed().toDouble(&ok);
    return ok ? v : current;
}

const QString CheckOffText = QStringLiteral(
    "При снятой галочке окно \"Ваш Помощник\" не будет отображаться при запуске программы. В случае "
    "необходимости Вы всегда сможете его открыть с помощью кнопки на панели инструментов \"Ваш Помощник\", "
    "либо через меню Справка - Ваш Помощник.");

// The main window's client area that bounds the assistant. At start-up the assistant is
// placed while the main window is still hidden and not yet laid out (its area would read
// as a default 640 x 480), so the window is laid out first.
QSize mainClientSize(const QMdiSubWindow *w)
{
    QMdiArea *area = w->mdiArea();
    if (!area)
        return w->parentWidget() ? w->parentWidget()->size() : QSize();
    if (area->isVisible())
        return area->viewport()->size();
    if (QLayout *layout = area->window()->layout())
        layout->activate();
    return area->contentsRect().size();
}

bool isShownInAssistant(const QFileInfo &file)
{
    const QString suffix = file.suffix().toLower();
    return suffix == QLatin1String("htm") || suffix == QLatin1String("html") || suffix == QLatin1String("txt");
}

} // namespace

void SetManualStateHandler(std::function<void(bool)> handler) { g_manualState = std::move(handler); }

QString AssistantPage() { return QDir(programDir()).filePath(FolderName + QLatin1Char('/') + StartPageName); }

void AssistantShow(bool forced)
{
    if (!AssistantWanted() && !forced)
        return;
    if (!QFileInfo(AssistantPage()).isFile()) {
        if (forced)
            MsgWarning(QStringLiteral("Файл страницы Помощника не найден. Он должен находится в папке программы в файле: ")
                       + QDir::toNativeSeparators(AssistantPage())
                       + QStringLiteral(" Вы можете воспользоваться руководством пользователя (Справка - Руководство "
                                        "пользователя)."));
        return;
    }
    if (frmBrowser *open = frmBrowser::instance()) {
        open->show();
        if (QMdiArea *area = open->mdiArea())
            area->setActiveSubWindow(open);
        return;
    }
    QMdiArea *area = MdiHost();
    if (!area)
        return;
    auto *w = new frmBrowser;
    area->addSubWindow(w);
    if (!w->load()) {
        delete w;
        return;
    }
    area->setActiveSubWindow(w);
}

QString ManualPath()
{
    const QDir dir(programDir());
    for (const char *ext : {".doc", ".odt", ".pdf", ".html"}) {
        const QString path = dir.filePath(ManualBaseName + QLatin1String(ext));
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

namespace {

void hostManual(QWidget *w, QWidget *host);

// A manual shown over a modal dialog is a window of that dialog, which the dialog's
// modality does not block; when the dialog goes, the manual stays, over the modal window
// still open or on its own.
class ManualHostWatch final : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && g_manual && g_manual->parentWidget() == watched) {
            QWidget *next = QApplication::activeModalWidget();
            hostManual(g_manual, next == watched ? nullptr : next);
        }
        return QObject::eventFilter(watched, event);
    }
};

void hostManual(QWidget *w, QWidget *host)
{
    static ManualHostWatch *watch = new ManualHostWatch(QCoreApplication::instance());
    if (host)
        host->installEventFilter(watch);
    if (w->parentWidget() == host)
        return;
    const QRect place = w->geometry();
    const bool shown = w->isVisible();
    w->setParent(host, Qt::Window);
    w->setGeometry(place);
    if (shown)
        w->show();
}

// Qt's rich text shows a picture at its own size, in a line as high as the page's line
// spacing makes it: a picture wider than the window scrolls sideways under a blank band.
// As a browser does, each picture is fitted to the width and its line is as high as it is.
void fitPictures(QTextBrowser *text)
{
    QTextDocument *doc = text->document();
    const QTextFrameFormat root = doc->rootFrame()->frameFormat();
    // The viewport's width: the document takes it as its own after the resize is handled.
    const qreal page = text->viewport()->width() - 2 * (root.margin() + root.padding() + root.border()) - 2;
    QTextCursor c(doc);
    c.beginEditBlock();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        const qreal room = page - bf.leftMargin() - bf.rightMargin() - bf.textIndent();
        bool picture = false;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = f.charFormat().toImageFormat();
            const QVariant data = doc->resource(QTextDocument::ImageResource, QUrl(image.name()));
            QSizeF natural;
            if (data.typeId() == QMetaType::QImage)
                natural = data.value<QImage>().size();
            else if (data.typeId() == QMetaType::QPixmap)
                natural = data.value<QPixmap>().size();
            else if (data.typeId() == QMetaType::QByteArray)
                natural = QImage::fromData(data.toByteArray()).size();
            if (natural.isEmpty() || room <= 0)
                continue;
            picture = true;
            const qreal width = std::min(natural.width(), room);
            image.setWidth(width);
            image.setHeight(natural.height() * width / natural.width());
            c.setPosition(f.position());
            c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(image);
        }
        if (picture && bf.lineHeightType() != QTextBlockFormat::SingleHeight) {
            QTextBlockFormat single = bf;
            single.setLineHeight(0, QTextBlockFormat::SingleHeight);
            c.setPosition(b.position());
            c.setBlockFormat(single);
        }
    }
    c.endEditBlock();
}

// Fits the pictures again when the window's width changes.
class PictureFit final : public QObject
{
public:
    explicit PictureFit(QTextBrowser *text)
        : QObject(text)
        , m_text(text)
    {
        text->viewport()->installEventFilter(this);
        QObject::connect(text, &QTextBrowser::sourceChanged, this, [this] { fit(); });
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && watched == m_text->viewport())
            fit();
        return QObject::eventFilter(watched, event);
    }

private:
    void fit()
    {
        // Another section of the same page is the same page.
        const int width = m_text->viewport()->width();
        const QUrl page = m_text->source().adjusted(QUrl::RemoveFragment);
        if (width != m_width || page != m_source) {
            m_width = width;
            m_source = page;
            fitPictures(m_text);
        }
    }
    QTextBrowser *m_text;
    int m_width = -1;
    QUrl m_source;
};

// Qt's rich text knows no <figure> or <figcaption>: a picture would join the heading above
// it in one block. The manual's pictures and captions are read as the blocks they are.
class ManualBrowser final : public QTextBrowser
{
public:
    explicit ManualBrowser(QWidget *parent)
        : QTextBrowser(parent)
    {
        for (QObject *o : {static_cast<QObject *>(this), static_cast<QObject *>(viewport()),
                           static_cast<QObject *>(verticalScrollBar())})
            o->installEventFilter(this);
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { keepSection(); });
    }

    // Shows a section: its heading at the top, and kept there while the window is shown,
    // maximised and its pictures fitted, until the reader moves on.
    void showSection(const QUrl &page, const QString &section)
    {
        m_section = section;
        QUrl at = page;
        at.setFragment(section);
        setSource(at);
        scrollTo(section);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::MouseButtonPress:
            m_section.clear();
            break;
        default:
            break;
        }
        return QTextBrowser::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QTextBrowser::resizeEvent(event);
        keepSection();
    }
    void showEvent(QShowEvent *event) override
    {
        QTextBrowser::showEvent(event);
        keepSection();
    }

    QVariant loadResource(int type, const QUrl &name) override
    {
        QVariant data = QTextBrowser::loadResource(type, name);
        if (type != QTextDocument::HtmlResource || !data.canConvert<QByteArray>() || data.typeId() == QMetaType::QString)
            return data;
        const QByteArray bytes = data.toByteArray();
        QStringDecoder decode = QStringDecoder::decoderForHtml(bytes);
        QString html = decode.isValid() ? QString(decode(bytes)) : QString::fromUtf8(bytes);
        static const QRegularExpression figure(QStringLiteral("<figure\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression caption(QStringLiteral("<figcaption\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression end(QStringLiteral("</fig(ure|caption)\\s*>"), QRegularExpression::CaseInsensitiveOption);
        html.replace(figure, QStringLiteral("<div style=\"margin-top: 12px; margin-bottom: 12px\">"));
        html.replace(caption, QStringLiteral("<div style=\"font-size: 9pt; color: #555555; margin-top: 3px\">"));
        html.replace(end, QStringLiteral("</div>"));
        return html;
    }

private:
    // Once the layout has settled: the layout must not be asked again from within its own
    // notification.
    void keepSection()
    {
        if (m_section.isEmpty() || m_keepQueued)
            return;
        m_keepQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_keepQueued = false;
            if (!m_section.isEmpty() && isVisible())
                scrollTo(m_section);
        });
    }

    // Qt lays a long page out lazily, and a scroll range taken from a part laid out stays
    // short of the page's end: the page is laid out whole first.
    void scrollTo(const QString &section)
    {
        document()->size();
        scrollToAnchor(section);
    }

    QString m_section;
    bool m_keepQueued = false;
};

void showManualWindow(const QString &path, const QString &section)
{
    QWidget *host = QApplication::activeModalWidget();
    if (!g_manual) {
        auto *w = new QWidget(host, Qt::Window);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setObjectName(QStringLiteral("frmManual"));
        w->setWindowTitle(ManualBaseName + QStringLiteral(" — ") + MainCaption());
        auto *text = new ManualBrowser(w);
        text->setObjectName(QStringLiteral("ManualText"));
        // Text wraps and pictures fit: nothing is wider than the window but the empty line Qt
        // lays a few pixels past the right edge after some tables.
        text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setOpenLinks(true);
        text->setOpenExternalLinks(true);
        auto *layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(text);
        // Esc closes the manual, as it does a dialog.
        auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), w);
        QObject::connect(close, &QShortcut::activated, w, &QWidget::close);
        // Opened maximised; restored, a page a reader can follow within the smallest office screen.
        QRect screen(0, 0, 1366, 768);
        if (const QScreen *s = QGuiApplication::primaryScreen())
            screen = s->availableGeometry();
        w->resize(QSize(980, 700).boundedTo(screen.size() - QSize(40, 60)));
        w->move(screen.center() - w->rect().center());
        new PictureFit(text);
        text->setSource(QUrl::fromLocalFile(path));
        w->setWindowState(Qt::WindowMaximized);
        g_manual = w;
    }
    if (!section.isEmpty())
        if (auto *text = g_manual->findChild<ManualBrowser *>())
            text->showSection(QUrl::fromLocalFile(path), section);
    hostManual(g_manual, host);
    g_manual->setWindowState(g_manual->windowState() & ~Qt::WindowMinimized);
    g_manual->show();
    g_manual->raise();
    g_manual->activateWindow();
}

} // namespace

void ManualOpen() { ManualOpenAt({}); }

void ManualOpenAt(const QString &section)
{
    const QString startMenu = QStringLiteral("Верните этот файл в папку программы или откройте его сами из файлового "
                                             "менеджера.");
    const QString path = ManualPath();
    if (g_manualState)
        g_manualState(!path.isEmpty());
    if (path.isEmpty()) {
        MsgWarning(QStringLiteral("Руководство пользователя не найдено. Оно должно находиться в папке программы: ")
                   + QDir::toNativeSeparators(programDir())
                   + QStringLiteral(" в файле: \"Руководство пользователя.html\". ") + startMenu);
        return;
    }
    // The manual as a web page opens in a window of our own: help needs no browser.
    if (path.endsWith(QLatin1String(".html"))) {
        showManualWindow(path, section);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        MsgPlain(QStringLiteral("Не удается открыть Руководство пользователя. ") + startMenu);
}

QWidget *ManualWindow() { return g_manual.data(); }

namespace {
const char *const SectionProperty = "manualSection";
}

void SetManualSection(QWidget *window, const QString &section) { window->setProperty(SectionProperty, section); }

void ManualOpenFor(const QWidget *widget)
{
    // A dialog over a card names its own section; one that names none is read as its owner's.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QString section = w->property(SectionProperty).toString();
        if (!section.isEmpty()) {
            ManualOpenAt(section);
            return;
        }
    }
    ManualOpen();
}

void AddHelpKey(QWidget *window, const QString &section)
{
    if (!section.isEmpty())
        SetManualSection(window, section);
    auto *key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    QObject::connect(key, &QShortcut::activated, window, [window] { ManualOpenFor(window); });
}

// ---------------------------------------------------------------------------------------

frmBrowser *frmBrowser::instance() { return g_browser.data(); }

frmBrowser::frmBrowser(QWidget *parent)
    : QMdiSubWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Ваш Помощник"));

    auto *body = new QWidget;
    WebBrowser1 = new QTextBrowser(body);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setOpenLinks(false);
    WebBrowser1->setOpenExternalLinks(false);
    Check1 = new QCheckBox(QStringLiteral("Открывать Помощник при запуске программы"), body);
    Check1->setObjectName(QStringLiteral("Check1"));

    // The browser fills the window but for a strip 300 twips high holding the check box,
    // 120 twips from the left edge.
    const double tpp = twipsPerPixel(this);
    auto *strip = new QWidget(body);
    strip->setFixedHeight(qRound(300 / tpp));
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(qRound(120 / tpp), 0, 0, 0);
    stripLayout->addWidget(Check1);
    stripLayout->addStretch();
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(WebBrowser1, 1);
    layout->addWidget(strip);
    setWidget(body);

    connect(WebBrowser1, &QTextBrowser::anchorClicked, this, &frmBrowser::followLink);
    connect(Check1, &QCheckBox::clicked, this, &frmBrowser::onCheckClicked);
    g_browser = this;
}

frmBrowser::~frmBrowser()
{
    // Closed with the main window without a close of its own: keep the placement anyway.
    if (!m_placementSaved && WebBrowser1->source().isValid())
        savePlacement();
}

bool frmBrowser::load()
{
    const double tpp = twipsPerPixel(this);
    const QSize client = mainClientSize(this);
    const double clientW = client.width() * tpp;
    const double clientH = client.height() * tpp;

    int state = qRound(storedPlacement(QStringLiteral("BrowserState"), 0, QStringLiteral("0")));
    if (state == 1)
        state = 0;
    double left = storedPlacement(QStringLiteral("BrowserLeft"), 0, QStringLiteral("0"));
    if (left < 0 || left > clientW - 400)
        left = 0;
    double top = storedPlacement(QStringLiteral("BrowserTop"), 0, QStringLiteral("0"));
    if (top < 0 || top > clientH - 400)
        top = 0;
    double width = storedPlacement(QStringLiteral("BrowserWidth"), 11000, QStringLiteral("11000"));
    if (width > clientW || width < 400)
        width = clientW - 400;
    double height = storedPlacement(QStringLiteral("BrowserHeight"), 6500, QStringLiteral("6500"));
    if (height > clientH || height < 400)
        height = clientH - 400;
    setGeometry(qRound(left / tpp), qRound(top / tpp), qMax(1, qRound(width / tpp)), qMax(1, qRound(height / tpp)));

    const QString page = AssistantPage();
    const QFileInfo file(page);
    if (!file.isFile() || !file.isReadable())
        return false;
    WebBrowser1->setSearchPaths({file.absolutePath()});
    WebBrowser1->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    if (WebBrowser1->document()->isEmpty())
        return false;

    Check1->setChecked(AssistantWanted());
    if (state == 2)
        showMaximized();
    else
        show();
    return true;
}

void frmBrowser::followLink(const QUrl &link)
{
    const QUrl current = WebBrowser1->source();
    const QUrl target = current.resolved(link);

    // The start page: shown again from another page, nothing when it is shown already.
    if (target.isLocalFile() && QFileInfo(target.toLocalFile()).fileName() == StartPageName && !link.hasFragment()) {
        const QUrl start = QUrl::fromLocalFile(QFileInfo(AssistantPage()).absoluteFilePath());
        if (current.adjusted(QUrl::RemoveFragment) != start)
            WebBrowser1->setSource(start);
        return;
    }

    if (RunAssistantLink(link, TheMainCommands()))
        return;

    if (link.scheme() == QLatin1String("http") || link.scheme() == QLatin1String("https")
        || link.scheme() == QLatin1String("mailto") || link.scheme() == QLatin1String("ftp")) {
        QDesktopServices::openUrl(link);
        return;
    }
    if (!target.isLocalFile())
        return;

    // An anchor of the page shown.
    if (target.adjusted(QUrl::RemoveFragment) == current.adjusted(QUrl::RemoveFragment)) {
        if (target.hasFragment())
            WebBrowser1->scrollToAnchor(target.fragment(QUrl::FullyDecoded));
        return;
    }

    // Other files of the assistant's folder only.
    const QFileInfo file(target.toLocalFile());
    const QString folder = QFileInfo(AssistantPage()).absolutePath() + QLatin1Char('/');
    if (!file.isFile() || !file.absoluteFilePath().startsWith(folder))
        return;
    if (isShownInAssistant(file))
        WebBrowser1->setSource(target);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

void frmBrowser::onCheckClicked(bool checked)
{
    if (!checked)
        MsgInfo(CheckOffText);
    SaveSetting(QStringLiteral("User"), QStringLiteral("IsOurHelp"), checked ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmBrowser::savePlacement()
{
    m_placementSaved = true;
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    if (state != 1) {
        const double tpp = twipsPerPixel(this);
        const QRect g = geometry();
        setPlacement(QStringLiteral("BrowserLeft"), g.x() * tpp);
        setPlacement(QStringLiteral("BrowserTop"), g.y() * tpp);
        setPlacement(QStringLiteral("BrowserWidth"), g.width() * tpp);
        setPlacement(QStringLiteral("BrowserHeight"), g.height() * tpp);
    }
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("BrowserState"), QString::number(state));
}

void frmBrowser::closeEvent(QCloseEvent *event)
{
    if (!m_placementSaved)
        savePlacement();
    QMdiSubWindow::closeEvent(event);
}
