#pragma once
#include "core/forms/TfrmBaseQueryManager.h"

class QDateEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QVBoxLayout;

// Report pages with a date range panel; rows of drafts are red.
class TfrmBaseQueryLeftManager : public TfrmBaseQueryManager {
    Q_OBJECT
public:
    explicit TfrmBaseQueryLeftManager(QWidget *parent = nullptr);

    QTabWidget *pgLeft = nullptr;
    QSplitter *splLeft = nullptr;   // the panel | the grid
    QWidget *tsLeft = nullptr;
    QDateEdit *dDate1 = nullptr, *dDate2 = nullptr;
    QPushButton *btnCount = nullptr;    // "生成报表": each page binds its own handler
    // Where a page adds its own filters, above the button.
    QVBoxLayout *filterLayout() const { return m_filters; }

private:
    QVBoxLayout *m_filters = nullptr;
};
