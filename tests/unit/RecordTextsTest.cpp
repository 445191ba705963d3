#include "resources/ManifestFormat.h"
#include "resources/RecordTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Records point into their store's texts: short texts (held inside a string object, not on the
// heap) must stay where they are while more are kept, when one store adopts another's, and when
// the store itself moves.
TEST(RecordTextsTest, RecordsStayValidAsTheStoreGrowsAdoptsAndMoves) {
    RecordTexts texts;
    ResoureConfigList list;
    ParseResourceConfigText(texts.Keep("a=1\r\n"), list);
    RecordTexts other;
    ParseResourceConfigText(other.Keep("b=2=p=3=4"), list);
    for (int i = 0; i < 1000; ++i)
        texts.Keep(std::to_string(i));
    texts.Adopt(std::move(other));
    RecordTexts moved = std::move(texts);
    for (int i = 0; i < 1000; ++i)
        moved.Keep(std::string(i % 40, 'x'));

    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "a");
    EXPECT_EQ(list[0].md5, "1");
    EXPECT_EQ(list[1].name, "b");
    EXPECT_EQ(list[1].md5, "2");
    EXPECT_EQ(list[1].packageDir, "p");
    EXPECT_EQ(list[1].length, 4);
}

}  // namespace
