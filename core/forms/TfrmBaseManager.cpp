#include "core/forms/TfrmBaseManager.h"
#include "core/text/Common.h"
#include "core/system/Dialogs.h"
#include "core/forms/MsgBox.h"
#include "core/forms/PageHost.h"
#include "platform/db/DataSet.h"

#include <QAbstractItemModel>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QSplitter>
#include <QTableView>
#include <QUrl>

TfrmBaseManager::TfrmBaseManager(QWidget *parent) : TfrmBase(parent)
{
    // Closing frees the page, whatever the main window does with its tab.
    setAttribute(Qt::WA_DeleteOnClose);
}

TfrmBaseManager::~TfrmBaseManager() = default;

bool TfrmBaseManager::showInHost()
{
    PageHost *host = PageHost::instance();
    if (!host)
        return false;
    m_tag = host->addPage(this);
    return true;
}

void TfrmBaseManager::closeEvent(QCloseEvent *event)
{
    if (PageHost *host = PageHost::instance()) {
        try {
            host->CloseMPISheet(m_tag);
        } catch (...) {
            // The page goes even when its tab could not be removed.
        }
    }
    event->accept();
}

void TfrmBaseManager::ToExcel(QTableView *DBGRID, const db::DataSet *AAdoDataSet, const QString &ASheetName)
{
    ExportGridToExcel(DBGRID, AAdoDataSet, ASheetName);
}

QSplitter *besidePanel(QWidget *panel, QWidget *rest, int width)
{
    auto *s = new QSplitter(Qt::Horizontal, panel->parentWidget());
    s->setObjectName(QStringLiteral("splLeft"));
    s->setChildrenCollapsible(false);
    s->addWidget(panel);
    s->addWidget(rest);
    s->setStretchFactor(0, 0);
    s->setStretchFactor(1, 1);
    s->setSizes({width, qMax(width, 800)});
    return s;
}

void ExportGridToExcel(QTableView *DBGRID, const db::DataSet *AAdoDataSet, const QString &ASheetName)
{
    // The file holds every row: the rest is read first, and a failure of it writes nothing.
    try {
        if (AAdoDataSet && AAdoDataSet->Active() && !AAdoDataSet->ReadRest())
            return;
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
        return;
    }
    const bool empty = AAdoDataSet ? (!AAdoDataSet->Active() || AAdoDataSet->IsEmpty())
                                   : (!DBGRID || !DBGRID->model() || DBGRID->model()->rowCount() == 0);
    if (empty) {
        ShowWarning(QStringLiteral("没有数据可导出。"), QStringLiteral("系统警告"));
        return;
    }
    QString fileName = Dialogs::saveFileName(QStringLiteral("Tolvane软件数据导出程序"), QString(),
                                             QStringLiteral("Excel文件类型 (*.xlsx)"))
                           .trimmed();
    if (fileName.isEmpty())
        return;
    // The file is written as .xlsx: a name typed with .xls has its extension replaced, one
    // without either gains it. Done before the check, so the check covers the file written.
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        fileName += QLatin1Char('x');
    else if (suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        fileName += QStringLiteral(".xlsx");
    if (QFileInfo::exists(fileName)) {
        ShowWarning(QStringLiteral("文件已经存在，请输入其它的文件名。"), QStringLiteral("系统警告"));
        return;
    }
    bool cancelled = false;
    if (!GridToExcel(DBGRID, ASheetName, fileName, &cancelled)) {
        if (cancelled) {
            ShowInfo(QStringLiteral("导出已取消，没有写入文件。"), QStringLiteral("系统提示"));
            return;
        }
        ShowError(QStringLiteral("导出文件失败，请您重新试一下次。"), QStringLiteral("错误提示"));
        return;
    }
    if (ShowQuestion(QStringLiteral("文件已经成功导出，是否现在打开该文件？"), QStringLiteral("系统询问")))
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}
