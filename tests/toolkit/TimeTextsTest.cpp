// Durations, clocks and dates in each interface language: one row per case
// and language, the texts as the translations make them.
#include "DictionaryHandler.h"
#include "TimeTexts.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Qt writes a narrow no-break space before AM and PM; the rows a blank.
QString blanks(QString text)
{
    // The ordinary no-break space, U+00A0, is replaced as well, so the expected texts can be typed
    // with plain blanks.
    return text.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
}

class TimeTextsTest : public ::testing::Test {
protected:
    // Translations are loaded before any test picks a language.
    void SetUp() override { dictionary.loadTranslations(); }
    // TimeTexts is never handed the dictionary, so the chosen language reaches it through shared
    // state and would carry over into later tests if not set back.
    void TearDown() override { dictionary.setLanguage(QStringLiteral("en_US")); }
    DictionaryHandler dictionary;
};

TEST_F(TimeTextsTest, DurationsHaveOneStylePerLanguage)
{
    // Each text is a function, not a string, because it must be made after the loop has switched
    // the language. The rows also pin down that smaller units are dropped, not rounded: 34 * 60 +
    // 59 is 2099 seconds and gives "34 min", and 3 days, 4 hours and 59 minutes give "3 d 4 h".
    const struct {
        const char* name;
        std::function<QString()> text;
        const char* english;
        const char* portuguese;
    } rows[] = {
        {"nothing for a negative time", [] { return TimeTexts::duration(-1); }, "", ""},
        {"seconds", [] { return TimeTexts::duration(27); }, "27 s", "27 s"},
        {"no seconds from a minute on", [] { return TimeTexts::duration(34 * 60 + 59); }, "34 min", "34 min"},
        {"hours and minutes", [] { return TimeTexts::duration(3600 + 46 * 60); }, "1 h 46 min", "1 h 46 min"},
        {"no zero minutes", [] { return TimeTexts::duration(2 * 3600); }, "2 h", "2 h"},
        {"days and hours", [] { return TimeTexts::duration(3 * 86400 + 4 * 3600 + 59 * 60); }, "3 d 4 h",
         "3 d 4 h"},
        {"time left", [] { return TimeTexts::timeLeft(34 * 60); }, "34 min left", "Termina em 34 min"},
        {"starts in", [] { return TimeTexts::startsIn(34 * 60); }, "Starts in 34 min", "Começa em 34 min"},
        {"starts in hours", [] { return TimeTexts::startsIn(3600 + 5 * 60); }, "Starts in 1 h 5 min",
         "Começa em 1 h 5 min"},
    };
    for (const char* language : {"en_US", "pt_BR"}) {
        dictionary.setLanguage(QString::fromLatin1(language));
        const bool english = language[0] == 'e';
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " in " + language);
            // Read as UTF-8 because the Portuguese texts contain letters outside ASCII, as in
            // "Começa".
            EXPECT_EQ(row.text(), QString::fromUtf8(english ? row.english : row.portuguese));
        }
    }
}

TEST_F(TimeTextsTest, ClocksAndDatesInTheLanguagesOwnForm)
{
    // Monday, 4 May 2026, 15:07.
    const QDateTime when(QDate(2026, 5, 4), QTime(15, 7));
    // Plain format strings suffice here, since format() is called inside the loop, once the
    // language is set.
    const struct {
        const char* format;
        const char* english;
        const char* portuguese;
    } rows[] = {
        {"SYSTEM", "3:07 PM", "15:07"},
        {"LONGDAY", "Monday, May 4", "segunda-feira, 4 de maio"},
        {"SHORTDAY", "Mon 4", "seg. 4"},
        {"NUMERICDAY", "05/04", "04/05"},
        {"LONGDATE", "May 4, 2026", "4 de maio de 2026"},
        {"LONGDAY, SYSTEM", "Monday, May 4, 3:07 PM", "segunda-feira, 4 de maio, 15:07"},
        // A format the theme writes itself is used as it is.
        {"hh:mm", "15:07", "15:07"},
        {"dddd", "Monday", "segunda-feira"},
    };
    for (const char* language : {"en_US", "pt_BR"}) {
        dictionary.setLanguage(QString::fromLatin1(language));
        const bool english = language[0] == 'e';
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.format) + " in " + language);
            // Only the produced text is normalised; the expected one already has plain blanks.
            EXPECT_EQ(blanks(TimeTexts::format(when, QString::fromLatin1(row.format))),
                      QString::fromUtf8(english ? row.english : row.portuguese));
        }
        // The clock takes a time without a date and must agree with the "SYSTEM" row.
        EXPECT_EQ(blanks(TimeTexts::clock(when.time())), QString::fromUtf8(english ? "3:07 PM" : "15:07"));
    }
}

} // namespace
