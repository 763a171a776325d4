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
    EXPECT_TRUE(spy.count() > 0 || spy.wait(3000));
}

TEST(Einzelinstanz, AfterTheFirstEndsANewCopyIsFirstAgain)
{
    {
        Einzelinstanz a;
        ASSERT_TRUE(a.erste());
    }
    Einzelinstanz b;
    EXPECT_TRUE(b.erste());
}
