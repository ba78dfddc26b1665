#pragma once
#include "core/forms/TfrmBaseManager.h"

#include <functional>

class DBGridEh;
namespace db {
class DataSet;
}
class QToolBar;
class QToolButton;
class QVBoxLayout;

// Report and query pages: toolbar and one grid; view, export and print refuse an empty
// result with a warning.
class TfrmBaseQueryManager : public TfrmBaseManager {
    Q_OBJECT
public:
    explicit TfrmBaseQueryManager(QWidget *parent = nullptr);
    ~TfrmBaseQueryManager() override;

    QToolBar *ttBar = nullptr;
    QToolButton *btnView = nullptr, *btnRefresh = nullptr, *btnExcel = nullptr, *btnPrint = nullptr;
    QToolButton *btnClose = nullptr, *btnSet = nullptr;
    DBGridEh *DBGrid = nullptr;

    virtual void ViewRecord();
    virtual void RefreshRecord();
    virtual void PrintRecord();

protected:
    bool hasRows() const;
    QVBoxLayout *bodyLayout() const { return m_body; }
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // The first show's rows, listed before the saved layout is put on (a layout put on a
    // closed list would be lost, and closing would save the designed one over it).
    virtual void openList() {}
    bool m_restoreLayout = true;   // false: the saved grid layout is not read when shown
    // A report read in parts: a read of the rest on demand (a sort, a print, an export, a
    // statement on the same connection) runs under the page's wait window, and a failure of
    // any later read closes the set, so no part stands as the whole, before `tell` says it in
    // the page's words.
    void guardReport(db::DataSet *ds, std::function<void(const QString &reason)> tell);
    // Every row of the grid's set read: false when the read failed (and was told).
    bool readWhole();

private:
    db::DataSet *m_guarded = nullptr;
    int m_guardKey = 0;
    QVBoxLayout *m_body = nullptr;
    bool m_shown = false;
};
