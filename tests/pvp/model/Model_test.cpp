/*
 * Checks what the codec and the object store rely on in the message classes: default values, which
 * values are shared, field numbers and type ids, and how the any holder treats pointers. The field
 * tables are walked at compile time through Schema, so the number checks follow the tables
 * themselves. The holder tests show that a lookup must name the exact stored type and that a
 * holder owns a share of what it keeps.
 */
#include "pvp/model/Model.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "util/any.h"

TEST(Model, NewObjectsHoldEmptyValues) {
    model::Player player;
    EXPECT_EQ(player.getGid(), 0);
    EXPECT_EQ(player.getHeroConfig(), 0);
    EXPECT_EQ(player.getHeroLevel(), 0);
    EXPECT_EQ(player.getMaxHP(), 0);
    EXPECT_EQ(player.getCurrentHP(), 0);
    EXPECT_EQ(player.getMaxSP(), 0);
    EXPECT_EQ(player.getName(), "");
    EXPECT_EQ(player.getDeclare(), "");
    // Unset lists are null, not empty, so callers must test them before use.
    EXPECT_EQ(player.getParams(), nullptr);
    EXPECT_EQ(player.getEquipmentConfig(), nullptr);
    EXPECT_EQ(player.getEquipmentLevel(), nullptr);
    EXPECT_EQ(player.getSkillConfigs(), nullptr);
    EXPECT_EQ(player.getSkillLevels(), nullptr);

    model::MethodOpts opts;
    EXPECT_EQ(opts.getFloatopt(), 0.0f);
    EXPECT_EQ(opts.getFloatopt1(), 0.0f);
    EXPECT_EQ(opts.getFloatopt2(), 0.0f);
    EXPECT_EQ(opts.getIntopt(), 0);
    EXPECT_EQ(opts.getIntopt1(), 0);
    EXPECT_EQ(opts.getIntopt2(), 0);
    EXPECT_EQ(opts.getStropt(), "");
    EXPECT_EQ(opts.getStropt1(), "");
    EXPECT_EQ(opts.getStropt2(), "");

    model::Command command;
    EXPECT_EQ(command.getGameData(), nullptr);
    EXPECT_EQ(model::User().getPlayer(), nullptr);
}

TEST(Model, ListsAreSharedBothWaysAndStringsCopied) {
    auto balls = std::make_shared<std::vector<int>>(std::vector<int>{1, 2});
    model::PlayData data;
    data.setBalls(balls);
    // The setter keeps the caller's vector, so the added element shows through the object, and a
    // write through the getter shows in the caller's list.
    balls->push_back(3);
    EXPECT_EQ(data.getBalls()->size(), 3u);
    data.getBalls()->at(0) = 9;
    EXPECT_EQ((*balls)[0], 9);

    model::Player player;
    player.setName("Ann");
    std::string name = player.getName();
    name += "e";
    EXPECT_EQ(player.getName(), "Ann");
}

// Each class's field table numbers its fields once, and the classes have the protocol's type ids.
template <class X>
std::set<int> fieldNumbers() {
    std::set<int> numbers;
    std::size_t count = 0;
    // The fold inserts and counts one field at a time. With numbers 1, 2, 2 the set would hold two
    // entries against a count of 3, and the check below would fail.
    std::apply([&](const auto&... field) { ((numbers.insert(field.number), ++count), ...); },
               model::Schema<X>::fields);
    EXPECT_EQ(numbers.size(), count);
    return numbers;
}

TEST(Model, FieldTablesAndTypeIds) {
    EXPECT_EQ(fieldNumbers<model::GameObject>(), (std::set<int>{1}));
    EXPECT_EQ(fieldNumbers<model::MethodOpts>(), (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(fieldNumbers<model::PlayData>(), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(fieldNumbers<model::Player>(), (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(fieldNumbers<model::Command>(), (std::set<int>{1, 2, 3, 4}));
    // Number 2 is unused in User, so numbers need not be contiguous. They restart at 1 in each
    // class without clashing with gid, which is encoded in its own base block.
    EXPECT_EQ(fieldNumbers<model::User>(), (std::set<int>{1, 3}));
    EXPECT_EQ(fieldNumbers<model::GameError>(), (std::set<int>{1, 2}));
    EXPECT_EQ(fieldNumbers<model::Skills>(), (std::set<int>{1, 2}));

    // Listed in type id order, so an entry's index is its expected id; Command at index 4 matches
    // the leading 0x04 of its frames.
    const int ids[] = {model::Schema<model::GameObject>::typeId, model::Schema<model::MethodOpts>::typeId,
                       model::Schema<model::PlayData>::typeId,   model::Schema<model::Player>::typeId,
                       model::Schema<model::Command>::typeId,    model::Schema<model::User>::typeId,
                       model::Schema<model::GameError>::typeId,  model::Schema<model::Skills>::typeId};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ids[i], i);
}

TEST(Model, StoreHoldersMatchExactTypesOnly) {
    model::Skills skills;
    any pointerEntry = &skills;
    // A mismatch yields an empty value or null instead of throwing. Even a cast to the base class
    // pointer fails, since no conversion is tried.
    EXPECT_EQ(any_cast<std::string>(pointerEntry), "");
    EXPECT_EQ(any_cast<model::Player*>(pointerEntry), nullptr);
    EXPECT_EQ(any_cast<model::GameObject*>(pointerEntry), nullptr);
    EXPECT_EQ(any_cast<model::Skills*>(pointerEntry), &skills);

    std::shared_ptr<model::GameObject> object = std::make_shared<model::Command>();
    any sharedEntry = object;
    // The holder goes by the declared pointer type, not by the object behind it. To reach the
    // Command, fetch the GameObject pointer first and then cast that dynamically.
    EXPECT_EQ(any_cast<std::shared_ptr<model::Command>>(sharedEntry), nullptr);
    EXPECT_EQ(any_cast<std::shared_ptr<model::GameObject>>(sharedEntry), object);
}

TEST(Model, CloningASharedPointerHolderKeepsTheUseCount) {
    auto player = std::make_shared<model::Player>();
    any entry = player;
    const long held = player.use_count();
    // One count is the local pointer and one the holder's own copy.
    EXPECT_EQ(held, 2);
    {
        any clone = entry;
        EXPECT_EQ(player.use_count(), 3);
        EXPECT_EQ(any_cast<std::shared_ptr<model::Player>>(clone), player);
    }
    EXPECT_EQ(player.use_count(), held);
    // Assigning an empty holder destroys the old content and gives up its share.
    entry = any();
    EXPECT_EQ(player.use_count(), 1);
}
