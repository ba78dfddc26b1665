/*
 * Plays back scripted answers to modal dialogs, one from the front of the matching queue per call.
 * Boxes and input requests are recorded before they are answered, so texts() and shown() see
 * cancelled ones too; file dialogs are not recorded.
 */
#include "tests/common/Scripted.h"

bool ScriptedDialogs::box(const Dialogs::Prompt &p)
{
    prompts.push_back(p);
    // Plain notices use up no answer.
    if (p.kind != Dialogs::Kind::Question && p.kind != Dialogs::Kind::Tip)
        return true;
    if (answers.empty())
        return defaultAnswer;
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<QString> ScriptedDialogs::input(const QString &title, const QString &label, const QString &,
                                              bool)
{
    prompts.push_back({Dialogs::Kind::Question, title, label});
    if (inputs.empty())
        return std::nullopt;
    // A queued nullopt cancels this one box and leaves later inputs in place.
    auto v = inputs.front();
    inputs.pop_front();
    return v;
}

QString ScriptedDialogs::nextFile()
{
    if (files.empty())
        return {};
    const QString f = files.front();
    files.pop_front();
    return f;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const auto &p : prompts)
        out << p.text;
    return out;
}

bool ScriptedDialogs::shown(const QString &text) const
{
    for (const auto &p : prompts)
        if (p.text == text)
            return true;
    return false;
}
