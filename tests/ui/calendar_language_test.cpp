// The editor's calendar speaks Polish whatever locale the system runs in.
#include "EditingRig.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QLocale>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace editingtest;

TEST(EditorCalendar, PolishMonthAndDayNamesMondayFirstUnderTheCLocale)
{
    // A default-constructed QLocale copies the current default, which is put back at the end so
    // that later tests in the same process are not affected.
    const QLocale before;
    QLocale::setDefault(QLocale::c());   // what LC_ALL=C gives the program
    {
        // The inner block destroys the editor before the old locale returns, so it lives wholly
        // under the C locale.
        Rig rig;
        TFormSegregator editor(rig.archive.state, rig.store());
        DA_Item item;
        // A January date makes the expected month name fixed, as the calendar opens on the date in
        // the field.
        item.issueDate = "15-01-2024";
        editor.setItem(&item);
        editor.show();
        editor.AdvEditDataWydaniaClickBtn(child<QLineEdit>(&editor, "AdvEditDataWydania"));
        auto* calendar = child<QCalendarWidget>(&editor, "MonthCalendar1");
        ASSERT_TRUE(calendar->isVisible());
        auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        ASSERT_NE(month, nullptr);
        EXPECT_EQ(month->text(), QStringLiteral("styczeń"));
        auto* days = calendar->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
        ASSERT_NE(days, nullptr);
        // Row 0 holds the day names; column 0 the week numbers.
        const QLocale polish(QLocale::Polish, QLocale::Poland);
        // Qt numbers the days from 1 for Monday to 7 for Sunday, so matching column to day number
        // also proves that the week starts on Monday.
        for (int column = 1; column <= 7; ++column)
            EXPECT_EQ(days->model()->index(0, column).data().toString(),
                      polish.standaloneDayName(column, QLocale::ShortFormat))
                << "column " << column;
        // "Mon" is the short name the C locale would give.
        EXPECT_NE(days->model()->index(0, 1).data().toString(), QStringLiteral("Mon"));
    }
    QLocale::setDefault(before);
}
