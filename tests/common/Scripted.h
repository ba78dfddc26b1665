#pragma once
#include "core/system/Dialogs.h"

#include <deque>
#include <optional>
#include <vector>

// Answers the program's modal questions from a script and records every one asked.
class ScriptedDialogs : public Dialogs::Handler {
public:
    ScriptedDialogs() { Dialogs::setHandler(this); }
    ~ScriptedDialogs() override { Dialogs::setHandler(nullptr); }

    std::deque<bool> answers;                       // questions; empty: defaultAnswer
    bool defaultAnswer = true;
    std::deque<std::optional<QString>> inputs;      // input boxes; empty: cancelled
    std::deque<QString> files;                      // file dialogs; empty: cancelled
    bool printAccepted = false;
    std::vector<Dialogs::Prompt> prompts;

    bool box(const Dialogs::Prompt &p) override;
    std::optional<QString> input(const QString &title, const QString &label, const QString &value,
                                 bool password) override;
    QString openFileName(const QString &, const QString &, const QString &) override { return nextFile(); }
    QString saveFileName(const QString &, const QString &, const QString &) override { return nextFile(); }
    QString existingDirectory(const QString &, const QString &) override { return nextFile(); }
    bool print(QPrinter *) override { return printAccepted; }

    // Texts of the boxes shown so far, in order.
    QStringList texts() const;
    bool shown(const QString &text) const;
    void clear() { prompts.clear(); }

private:
    QString nextFile();
};
