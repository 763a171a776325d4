/*
 * Checks the single-instance guard: the first object reports erste() true, and a later one in the
 * same process reports false. That later one either signals the first to come to the front or
 * hands over its file paths one by one. Once the first object is destroyed, a new one is first
 * again.
 */
#include "Einzelinstanz.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace ardanis;

TEST(Einzelinstanz, ASecondCopyAsksTheFirstToComeToTheFront)
{
    Einzelinstanz erste;
    ASSERT_TRUE(erste.erste());
    QSignalSpy spy(&erste, &Einzelinstanz::nachVorneGewuenscht);
    {
        Einzelinstanz zweite;
        EXPECT_FALSE(zweite.erste());
    }
    // The count is checked first because the signal may arrive before wait starts.
    EXPECT_TRUE(spy.count() > 0 || spy.wait(3000));
}

TEST(Einzelinstanz, ASecondCopyHandsItsFilesToTheFirst)
{
    Einzelinstanz erste;
    ASSERT_TRUE(erste.erste());
    QSignalSpy spy(&erste, &Einzelinstanz::dateiGewuenscht);
    {
        Einzelinstanz zweite;
        EXPECT_FALSE(zweite.erste({"/daten/a.umd", "/daten/mit Leerzeichen ü.umd"}));
    }
    // Polls up to 20 times 200 ms until both paths have arrived.
    for (int i = 0; i < 20 && spy.count() < 2; ++i)
        spy.wait(200);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[0][0].toString(), "/daten/a.umd");
    EXPECT_EQ(spy[1][0].toString(), QString::fromUtf8("/daten/mit Leerzeichen ü.umd"));
}

TEST(Einzelinstanz, AfterTheFirstEndsANewCopyIsFirstAgain)
{
    {
        // The block scope destroys a before b is created.
        Einzelinstanz a;
        ASSERT_TRUE(a.erste());
    }
    Einzelinstanz b;
    EXPECT_TRUE(b.erste());
}
