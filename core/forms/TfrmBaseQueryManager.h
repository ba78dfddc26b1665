#pragma once
#include "core/forms/TfrmBaseManager.h"

class DBGridEh;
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

private:
    QVBoxLayout *m_body = nullptr;
    bool m_shown = false;
};
