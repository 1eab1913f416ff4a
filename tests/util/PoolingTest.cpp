// Tests of the object pool on a small fake scene tree: reuse, growth, naming and placement.
#include "util/Pooling.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Quarvel::Vector3;

// Runs the pool against a scene made of plain structs, so names, parents and positions can be read
// back. FakeScene supplies the static functions the pool is given to clone a node, find or add its
// element and place it. FakeNode records the results and owns its Marker, which points back at the
// node. Clones live in a static list shared by the tests, which the fixture empties after each
// one.
struct FakeNode;

struct Marker : Quarvel::IPooling {
    // Does not own the node; null until GetOrAddComponent sets it, which NodeOf relies on.
    FakeNode* node = nullptr;
    bool inUse = false;
    int collects = 0;
    std::string ObjectName() const override { return "Marker"; }
    bool IsUsing() const override { return inUse; }
    void SetIsUsing(bool value) override { inUse = value; }
    void OnCollect() override {
        inUse = true;
        ++collects;
    }
    void OnRelease() override { inUse = false; }
};

struct FakeNode {
    explicit FakeNode(std::string nodeName = "") : name(std::move(nodeName)) {}
    std::string name;
    FakeNode* parent = nullptr;
    Vector3 position;
    // Keeps the local flag of the last SetPosition call; a fresh clone has false.
    bool localPosition = false;
    bool hasMarkerInTemplate = false;
    std::unique_ptr<Marker> marker;
};

struct FakeScene {
    using Node = FakeNode*;
    // Owns the clones. Holding them by pointer keeps their addresses fixed when the vector grows,
    // as pools, markers and tests keep raw pointers to them.
    static inline std::vector<std::unique_ptr<FakeNode>> nodes;

    static Node Clone(Node templ, const Vector3& position, Node parent) {
        auto clone = std::make_unique<FakeNode>();
        clone->name = templ->name + "(Clone)";
        clone->parent = parent;
        clone->position = position;
        if (templ->hasMarkerInTemplate) clone->marker = std::make_unique<Marker>();
        nodes.push_back(std::move(clone));
        return nodes.back().get();
    }
    template <typename T>
    static T* GetOrAddComponent(Node node) {
        // Whatever T is, the element is a Marker. One that came with the clone is kept, and the
        // back pointer is set in both cases.
        if (!node->marker) node->marker = std::make_unique<Marker>();
        node->marker->node = node;
        return node->marker.get();
    }
    template <typename T>
    static Node NodeOf(T& element) {
        return element.node;
    }
    static void SetParent(Node node, Node parent) { node->parent = parent; }
    static void SetPosition(Node node, const Vector3& position, bool local) {
        node->position = position;
        node->localPosition = local;
    }
    static void SetName(Node node, const std::string& name) { node->name = name; }
};

using MarkerPool = Quarvel::Pooling<Marker, FakeScene>;

class PoolingTest : public ::testing::Test {
  protected:
    // The list is static and outlives the fixture, so clones would otherwise carry over into the
    // next test with dangling parent pointers.
    void TearDown() override { FakeScene::nodes.clear(); }
    FakeNode templ{"Row"};
    FakeNode listParent{"List"};
    FakeNode otherParent{"Other"};
};

TEST_F(PoolingTest, InitializeMakesElementsInTheirStartStateNamedByIndex) {
    MarkerPool pool;
    std::vector<Marker*> created;
    // Subscribed before Initialize, so the first elements are reported too, in the order the pool
    // stores them.
    pool.OnObjectCreationCallBack.Subscribe([&](Marker* m) { created.push_back(m); });
    pool.Initialize(3, &templ, &listParent, {1, 2, 3}, false);

    ASSERT_EQ(pool.Count(), 3u);
    EXPECT_EQ(created, pool.Elements());
    for (std::size_t i = 0; i < 3; ++i) {
        const FakeNode* node = pool.Elements()[i]->node;
        EXPECT_EQ(node->name, "Marker" + std::to_string(i));
        EXPECT_EQ(node->parent, &listParent);
        EXPECT_EQ(node->position, (Vector3{1, 2, 3}));
        EXPECT_FALSE(pool.Elements()[i]->IsUsing());
    }
    EXPECT_EQ(pool.GetAllWithState(false).size(), 3u);

    pool.Initialize(2, &templ, &listParent, true);  // starts over, elements collected at once
    EXPECT_EQ(pool.Count(), 2u);
    EXPECT_EQ(pool.GetAllWithState(true).size(), 2u);
}

TEST_F(PoolingTest, CollectReusesTheFirstFreeElementAndReleasedOnesComeBackFirst) {
    MarkerPool pool;
    pool.Initialize(3, &templ, &listParent, false);
    Marker* first = pool.Collect();
    Marker* second = pool.Collect(&otherParent, Vector3{5, 6, 7}, true);
    EXPECT_EQ(first, pool.Elements()[0]);
    EXPECT_EQ(second, pool.Elements()[1]);
    EXPECT_EQ(first->node->parent, &listParent);
    EXPECT_FALSE(first->node->localPosition);
    EXPECT_EQ(second->node->parent, &otherParent);
    EXPECT_EQ(second->node->position, (Vector3{5, 6, 7}));
    EXPECT_TRUE(second->node->localPosition);

    pool.Release(first);
    pool.Release(nullptr);  // ignored
    EXPECT_EQ(pool.Count(), 3u);
    EXPECT_EQ(pool.GetAllWithState(true), (std::vector<Marker*>{second}));
    // The third element is free as well, but the search starts at the front, so the released first
    // one wins.
    EXPECT_EQ(pool.Collect(), first);
    EXPECT_EQ(first->collects, 2);
}

TEST_F(PoolingTest, APoolGrowsByOnePerCollectOnlyWhenAllowed) {
    MarkerPool pool;
    templ.hasMarkerInTemplate = true;  // the clone's own part is used, not a second one
    pool.Initialize(1, &templ, &listParent, false);
    int created = 0;
    // Subscribed after Initialize, so only elements made by growing are counted.
    const int listener = pool.OnObjectCreationCallBack.Subscribe([&](Marker*) { ++created; });
    pool.Collect();
    // The only element is already in use, so this call has to clone a new one, which takes index
    // 1.
    Marker* grown = pool.Collect(&otherParent, Vector3{9, 9, 9});
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(pool.Count(), 2u);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(grown->node->name, "Marker1");
    EXPECT_EQ(grown->node->parent, &otherParent);
    EXPECT_EQ(grown->node->position, (Vector3{9, 9, 9}));

    pool.OnObjectCreationCallBack.Unsubscribe(listener);
    pool.Collect();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(pool.Count(), 3u);

    // All three elements are in use now, so without growth there is nothing to return.
    pool.createMoreIfNeeded = false;
    EXPECT_EQ(pool.Collect(), nullptr);
    EXPECT_EQ(pool.Count(), 3u);
}

}  // namespace
