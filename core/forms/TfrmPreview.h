#pragma once
#include "core/forms/TfrmBase.h"
#include "platform/report/Engine.h"
#include "platform/report/PageView.h"

#include <QPrinter>
#include <memory>

class QAction;
class QLabel;
class QToolBar;
class QToolButton;

// The preview of a laid-out report: print, zoom, page set-up, page navigator and the
// exports to PDF, xlsx, HTML, JPEG and CSV. The pages are painted as they come into view.
class TfrmPreview : public TfrmBase {
    Q_OBJECT
public:
    enum class Export { Pdf, Xlsx, Html, Jpeg, Csv };

    TfrmPreview(report::Document doc, QString title, QWidget *parent = nullptr);
    TfrmPreview(std::shared_ptr<const report::Document> doc, QString title, QWidget *parent = nullptr);

    // Asks for a file name (the dialog seam) and writes it, with a progress window that can
    // stop it when it takes more than a moment; boxes say how it went.
    void exportTo(Export kind);
    void printDoc();
    void pageSetup();
    void goToPage(int page);     // 1-based
    int currentPage() const;

    QToolBar *tbPreview = nullptr;
    report::PageView *frPreview = nullptr;
    QLabel *lblPage = nullptr;
    QAction *actPrint = nullptr;
    QAction *actZoomIn = nullptr;
    QAction *actZoomOut = nullptr;
    QAction *actFit = nullptr;
    QAction *actPageSetup = nullptr;
    QAction *actFirst = nullptr;
    QAction *actPrior = nullptr;
    QAction *actNext = nullptr;
    QAction *actLast = nullptr;
    QAction *actExportPdf = nullptr;
    QAction *actExportXlsx = nullptr;
    QAction *actExportHtml = nullptr;
    QAction *actExportJpeg = nullptr;
    QAction *actExportCsv = nullptr;
    QAction *actClose = nullptr;
    QToolButton *btnClose = nullptr;   // beside the bar, always in sight

protected:
    // Escape closes the preview.
    bool FormKeyPress(QKeyEvent *event) override;

private:
    void showPageNumber();

    std::shared_ptr<const report::Document> m_doc;
    QString m_title;
    QPrinter m_printer;
};
