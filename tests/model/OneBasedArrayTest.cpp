/*
 * Checks a float array indexed from 1 to UBound, where each access outside that range makes
 * errorOf report 9, ReDim zeroes every element and ReDimPreserve keeps the leading elements that
 * still fit. It also checks that code constants can be named unqualified inside a FakeShape
 * subclass.
 */
#include "FakeShape.h"
#include "model/OneBasedArray.h"
#include "platform/Runtime.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using testsupport::errorOf;

TEST(OneBasedArray, IndicesRunFromOneAndAreChecked)
{
    OneBasedArray<float> a;
    EXPECT_EQ(a.UBound(), 0);
    EXPECT_EQ(errorOf([&] { a(1); }), 9);

    a.ReDim(3);
    a(1) = 1.5f;
    a[3] = 3.5f;
    EXPECT_EQ(a.UBound(), 3);
    EXPECT_EQ(a[1], 1.5f);
    EXPECT_EQ(a(2), 0.0f);
    // data() is zero-based, so element 3 is data()[2].
    EXPECT_EQ(a.data()[2], 3.5f);
    for (int bad : {0, 4, -1}) EXPECT_EQ(errorOf([&] { a(bad); }), 9) << bad;

    a.ReDimPreserve(5);
    EXPECT_EQ(a.vector(), (std::vector<float>{1.5f, 0, 3.5f, 0, 0}));
    a.ReDimPreserve(2);
    EXPECT_EQ(a.vector(), (std::vector<float>{1.5f, 0}));
    a.ReDim(2);
    EXPECT_EQ(a.vector(), (std::vector<float>{0, 0}));
    // A negative bound leaves the array empty instead of failing.
    a.ReDim(-4);
    EXPECT_TRUE(a.IsEmpty());
}

// Codes are usable by name inside a shape, whose members share their names.
class CodedShape : public FakeShape {
public:
    bool isClosedPath(unsigned char lastType) const { return lastType == TypePoint::LineToClose; }
    bool isText() const { return TypeDraw() == TypeDraw::Text || TypeDraw() == TypeDraw::TextFrame; }
    bool isHatch() const { return FillStyle() >= FillStyle::FirstHatch && FillStyle() <= FillStyle::LastHatch; }
};

TEST(OneBasedArray, ShapeCodesResolveInsideAShape)
{
    CodedShape s;
    s.SetTypeDraw(11);
    s.SetFillStyle(7);
    EXPECT_TRUE(s.isText());
    EXPECT_TRUE(s.isHatch());
    // Accepting 3 and rejecting 5 shows that TypePoint::LineToClose resolves to 3 in this scope.
    EXPECT_TRUE(s.isClosedPath(3));
    EXPECT_FALSE(s.isClosedPath(5));
}

}
