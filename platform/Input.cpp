/*
 * Holds edit fields to a character limit and a digits-only rule while typing, and checks the same
 * rules again before a save.
 */
#include "Input.h"

#include "Messages.h"

#include <QLineEdit>
#include <QValidator>

namespace {
// The limit and kind are stored as edit properties under these names, so inputProblem() can read
// them back from the field alone.
const char *kLimit = "tabelMaxChars";
const char *kDigits = "tabelDigits";

bool allDigits(const QString &text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

class LimitValidator : public QValidator {
public:
    LimitValidator(int maxChars, InputKind kind, QObject *parent) : QValidator(parent), max_(maxChars), kind_(kind) {}
    // Invalid rejects the whole edit, so a keystroke or paste that would pass the limit leaves the
    // text unchanged; an empty text is acceptable.
    State validate(QString &input, int &) const override
    {
        if (kind_ == InputKind::Digits && !allDigits(input))
            return Invalid;
        return charCount(input) <= max_ ? Acceptable : Invalid;
    }

private:
    int max_;
    InputKind kind_;
};
} // namespace

int charCount(const QString &text)
{
    int n = 0;
    // A surrogate pair counts once: a letter followed by an emoji is 3 UTF-16 units but 2
    // characters.
    for (int i = 0; i < text.size(); ++i, ++n)
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    return n;
}

void limitInput(QLineEdit *edit, int maxChars, InputKind kind)
{
    edit->setValidator(new LimitValidator(maxChars, kind, edit));
    edit->setProperty(kLimit, maxChars);
    edit->setProperty(kDigits, kind == InputKind::Digits);
}

QString inputProblem(const QString &text, const QString &fieldName, int maxChars, InputKind kind)
{
    // Control characters are checked on the raw text, before trimming, while digits and length use
    // the trimmed text; a maxChars of 0 means no limit.
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("В поле «%1» есть непечатаемый символ (например, нулевой байт или табуляция). "
                                  "Уберите его; ничего не сохранено.")
                .arg(fieldName);
    if (kind == InputKind::Digits && !allDigits(text.trimmed()))
        return QStringLiteral("В поле «%1» допускаются только цифры. Ничего не сохранено.").arg(fieldName);
    if (maxChars > 0 && charCount(text.trimmed()) > maxChars)
        return (kind == InputKind::Digits ? QStringLiteral("В поле «%1» не больше %2 цифр. Ничего не сохранено.")
                                          : QStringLiteral("В поле «%1» не больше %2 символов. Ничего не сохранено."))
            .arg(fieldName)
            .arg(maxChars);
    return QString();
}

QString inputProblem(const QLineEdit *edit, const QString &fieldName)
{
    const QVariant limit = edit->property(kLimit);
    // A field never passed to limitInput() has no limit property and counts as Text, so only
    // control characters are checked.
    return inputProblem(edit->text(), fieldName, limit.isValid() ? limit.toInt() : 0,
                        edit->property(kDigits).toBool() ? InputKind::Digits : InputKind::Text);
}

bool inputsFit(const QList<QPair<const QLineEdit *, QString>> &fields)
{
    // Stops at the first field with a problem, so the user sees one message at a time.
    for (const auto &f : fields) {
        const QString problem = inputProblem(f.first, f.second);
        if (!problem.isEmpty()) {
            Messages::error(problem);
            return false;
        }
    }
    return true;
}
