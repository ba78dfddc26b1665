/*
 * Shows one read-only report document in a page view and sends that same document to the printer
 * or to a file writer. Paper settings live in m_printer: pageSetup changes them and passes the new
 * paper to the view, and printDoc copies them to the printer it uses, while the exports work from
 * m_doc alone. The toolbar actions call the public methods, and the page label follows both
 * goToPage and the view's own change signal.
 */
#include "core/forms/TfrmPreview.h"
#include "core/forms/MsgBox.h"
#include "core/system/Dialogs.h"
#include "core/forms/ExportProgress.h"
#include "platform/report/Output.h"
#include "platform/report/PageView.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// What one export needs: its toolbar caption, the filter for the save dialog and the file suffix,
// written without a dot.
struct ExportKind {
    TfrmPreview::Export kind;
    const char *caption;
    const char *filter;
    const char *suffix;
};
// The order must match exportActions in the constructor, which pairs the two by index. exportTo
// relies on finding a row for every kind, so a new Export value needs a row here, an action there
// and a case in its switch.
const ExportKind exportKinds[] = {
    {TfrmPreview::Export::Pdf, "导出PDF文件", "PDF文件 (*.pdf)", "pdf"},
    {TfrmPreview::Export::Xlsx, "导出Excel文件", "Excel文件类型 (*.xlsx)", "xlsx"},
    {TfrmPreview::Export::Html, "导出HTML文件", "HTML文件 (*.html)", "html"},
    {TfrmPreview::Export::Jpeg, "导出JPEG图片", "JPEG图片 (*.jpg)", "jpg"},
    {TfrmPreview::Export::Csv, "导出CSV文件", "CSV文件 (*.csv)", "csv"},
};

} // namespace

// Moves the document into shared ownership and leaves the rest to the other constructor.
TfrmPreview::TfrmPreview(report::Document doc, QString title, QWidget *parent)
    : TfrmPreview(std::make_shared<const report::Document>(std::move(doc)), std::move(title), parent)
{
}

// The document must not be null, as it is dereferenced at once. Sharing it lets a caller keep it
// after the preview has gone, as TfrmReport does with LastDocument.
TfrmPreview::TfrmPreview(std::shared_ptr<const report::Document> doc, QString title, QWidget *parent)
    : TfrmBase(parent), m_doc(std::move(doc)), m_title(std::move(title))
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("打印预览 - ") + m_title);
    setEnterAsTab(false);
    resize(900, 700);
    // Page set-up thus starts from the report's own paper.
    report::setPaper(&m_printer, *m_doc);

    tbPreview = new QToolBar(this);
    tbPreview->setObjectName(QStringLiteral("tbPreview"));
    frPreview = new report::PageView(this);
    frPreview->setObjectName(QStringLiteral("frPreview"));
    lblPage = new QLabel(this);
    lblPage->setObjectName(QStringLiteral("lblPage"));

    auto add = [this](const QString &text, auto fn) {
        QAction *a = tbPreview->addAction(text);
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    actPrint = add(QStringLiteral("打印"), [this] { printDoc(); });
    tbPreview->addSeparator();
    actZoomIn = add(QStringLiteral("放大"), [this] { frPreview->zoomIn(); });
    actZoomOut = add(QStringLiteral("缩小"), [this] { frPreview->zoomOut(); });
    actFit = add(QStringLiteral("整页"), [this] { frPreview->fitInView(); });
    actPageSetup = add(QStringLiteral("页面设置"), [this] { pageSetup(); });
    tbPreview->addSeparator();
    actFirst = add(QStringLiteral("首页"), [this] { goToPage(1); });
    // No check for the first or last page is needed here, because goToPage clamps the number.
    actPrior = add(QStringLiteral("上一页"), [this] { goToPage(currentPage() - 1); });
    tbPreview->addWidget(lblPage);
    actNext = add(QStringLiteral("下一页"), [this] { goToPage(currentPage() + 1); });
    actLast = add(QStringLiteral("尾页"), [this] { goToPage(m_doc->pageCount()); });
    tbPreview->addSeparator();
    QAction **exportActions[] = {&actExportPdf, &actExportXlsx, &actExportHtml, &actExportJpeg, &actExportCsv};
    for (size_t i = 0; i < std::size(exportKinds); ++i) {
        // Copied so that each action keeps its own kind after the loop has moved on.
        const Export kind = exportKinds[i].kind;
        *exportActions[i] = add(QString::fromUtf8(exportKinds[i].caption), [this, kind] { exportTo(kind); });
    }
    // 关闭 stands beside the bar, not on it: a bar wider than the window moves its last
    // buttons into the overflow menu, and the window would show no way to close it.
    actClose = new QAction(QStringLiteral("关闭"), this);
    actClose->setObjectName(QStringLiteral("actClose"));
    actClose->setToolTip(QStringLiteral("关闭预览窗口 (Esc)"));
    connect(actClose, &QAction::triggered, this, [this] { accept(); });
    btnClose = new QToolButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // The button takes its text, tip and click from the action, and Escape triggers the same
    // action, so there is one way out.
    btnClose->setDefaultAction(actClose);
    btnClose->setAutoRaise(true);
    btnClose->setToolButtonStyle(tbPreview->toolButtonStyle());
    btnClose->setFocusPolicy(Qt::NoFocus);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addWidget(tbPreview, 1);
    bar->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(frPreview, 1);

    frPreview->setDocument(m_doc);
    // Connected after setDocument, so the first page number is written by the direct call below.
    connect(frPreview, &report::PageView::previewChanged, this, [this] { showPageNumber(); });
    showPageNumber();
}

bool TfrmPreview::FormKeyPress(QKeyEvent *event)
{
    // Only a plain Escape closes; with a modifier held the key goes to the base form.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        actClose->trigger();
        return true;
    }
    return TfrmBase::FormKeyPress(event);
}

int TfrmPreview::currentPage() const { return frPreview->currentPage(); }

void TfrmPreview::goToPage(int page)
{
    // In a report of 5 pages, 0 becomes 1 and 6 becomes 5. The inner max keeps the upper bound at
    // 1 for a report without pages, as std::clamp needs low <= high.
    frPreview->setCurrentPage(std::clamp(page, 1, std::max(1, m_doc->pageCount())));
    showPageNumber();
}

void TfrmPreview::showPageNumber()
{
    lblPage->setText(QStringLiteral(" %1 / %2 ").arg(frPreview->currentPage()).arg(m_doc->pageCount()));
}

void TfrmPreview::pageSetup()
{
    QPageSetupDialog dlg(&m_printer, this);
    // The view gets the whole sheet in millimetres, margins included. Cancelling leaves the view
    // as it was, and the document is not laid out again here.
    if (dlg.exec() == QDialog::Accepted)
        frPreview->setPaper(m_printer.pageLayout().fullRect(QPageLayout::Millimeter).size());
}

void TfrmPreview::printDoc()
{
    // A printer object of its own keeps choices made in the print dialog out of m_printer. The
    // layout from m_printer is set after the document's paper, so changes made in page set-up win.
    QPrinter printer;
    report::setPaper(&printer, *m_doc);
    printer.setPageLayout(m_printer.pageLayout());
    if (!Dialogs::print(&printer))
        return;
    QString why;
    if (!report::Printers::current().print(*m_doc, QString(), &printer, &why))
        ShowError(QStringLiteral("打印失败，调用打印进程出错，错误信息：") + why + QStringLiteral("; 请与软件开发商联系。"),
                  QStringLiteral("错误提示"));
}

void TfrmPreview::exportTo(Export kind)
{
    const ExportKind *k = nullptr;
    for (const ExportKind &e : exportKinds)
        if (e.kind == kind)
            k = &e;
    const report::Document &doc = *m_doc;
    // No pages means nothing to export in any format. Xlsx, HTML and CSV also need report lines,
    // so a page with no lines can still go to PDF or JPEG but not to CSV.
    if (doc.pageCount() == 0 || (kind != Export::Pdf && kind != Export::Jpeg && !doc.hasLines())) {
        ShowWarning(QStringLiteral("没有数据可导出。"), QStringLiteral("系统警告"));
        return;
    }
    QString fileName = Dialogs::saveFileName(QStringLiteral("Tolvane软件数据导出程序"), QString(),
                                             QString::fromUtf8(k->filter))
                           .trimmed();
    if (fileName.isEmpty())
        return;
    const QString suffix = QString::fromLatin1(k->suffix);
    // "sales.PDF" is kept, as case is ignored; "sales" becomes "sales.pdf" and "sales.v2" becomes
    // "sales.v2.pdf".
    if (QFileInfo(fileName).suffix().compare(suffix, Qt::CaseInsensitive) != 0)
        fileName += QLatin1Char('.') + suffix;
    // The final names are checked rather than the one typed, because the suffix may have just been
    // added and a JPEG export gets its names from jpegFileNames. One existing target stops the
    // export before anything is written.
    const QStringList targets = kind == Export::Jpeg ? report::jpegFileNames(doc, fileName) : QStringList{fileName};
    for (const QString &t : targets)
        if (QFileInfo::exists(t)) {
            ShowWarning(QStringLiteral("文件已经存在，请输入其它的文件名。"), QStringLiteral("系统警告"));
            return;
        }
    QString why;
    bool ok = false;
    ExportProgress progress(this, QStringLiteral("正在导出%1，请稍候...").arg(QFileInfo(fileName).fileName()));
    // Holds progress by reference, so it is valid only within this method; its result tells the
    // writer what step() returned.
    const report::Progress step = [&progress](int done, int total) { return progress.step(done, total); };
    switch (kind) {
    case Export::Pdf: ok = report::writePdf(doc, fileName, &why, step); break;
    case Export::Xlsx: ok = report::writeXlsx(doc, fileName, m_title, &why, step); break;
    case Export::Html: ok = report::writeHtml(doc, fileName, m_title, &why, step); break;
    case Export::Jpeg: ok = report::writeJpeg(doc, fileName, &why, 150, step); break;
    case Export::Csv: ok = report::writeCsv(doc, fileName, &why, step); break;
    }
    // Closed first so that the progress window does not stand beside the result boxes; stopped()
    // is still read afterwards.
    progress.close();
    // A stop counts only if the writer failed: when the file was finished anyway, the export is
    // reported as a success.
    if (!ok && progress.stopped()) {
        ShowInfo(QStringLiteral("导出已取消，没有写入文件。"), QStringLiteral("系统提示"));
        return;
    }
    if (!ok) {
        ShowError(QStringLiteral("导出文件失败，请您重新试一下次。"), QStringLiteral("错误提示"));
        return;
    }
    // For a JPEG export, the first of the target names is the one opened.
    if (ShowQuestion(QStringLiteral("文件已经成功导出，是否现在打开该文件？"), QStringLiteral("系统询问")))
        QDesktopServices::openUrl(QUrl::fromLocalFile(targets.first()));
}
