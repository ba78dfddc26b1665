#pragma once
#include <QString>
#include <vector>

class QWidget;

// The controls of a bill form that edit its bill: inert while the form shows a stored bill
// (saved, or viewed), each given back the state it had when locked. A box stays readable and
// selectable, on the grey of the boxes no one types into; other controls grey out.
class EditLock {
public:
    void add(QWidget *control);
    void set(bool locked);
    bool locked() const { return m_locked; }

private:
    struct Editor {
        QWidget *control;
        bool usable = true;
        QString sheet;   // a box's own style, back when it takes changes again
    };
    std::vector<Editor> m_editors;
    bool m_locked = false;
};
