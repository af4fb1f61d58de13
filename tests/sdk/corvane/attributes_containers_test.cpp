// AttributeValue ownership, the linked-list container and the host parameter container.
#include <gtest/gtest.h>

#include "RefCount.h"
#include "attributevalue.h"
#include "cmtcontainer.h"
#include "interfaceids.h"
#include "ipluginterfaces.h"
#include "hostcontext.h"
#include "hostparameter.h"
#include "hostref.h"
#include "hoststreams.h"
#include "pvaluecontainer.h"

using namespace Corvane;
using modulehost::HostContext;
using modulehost::HostParameter;
using modulehost::HostRef;
using modulehost::MemoryStream;

namespace {

using enctest::countOf;

// A controller that records the changes its parameters report.
class RecordingController : public IPlugController {
public:
    // Refuses each identifier, but clears out first, so a caller that ignores the result finds
    // null and not a pointer left from before.
    tresult queryInterface(const uint8*, void** out) override {
        *out = nullptr;
        return kNoInterface;
    }
    // The counts are fixed because the controller lives on a test's stack: no release by a
    // parameter or a container may ever delete it. It follows that the controller has to be
    // declared before the container that is given its address, so that it outlives it.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult findParameter(const char*, IHostParameter** out) override {
        *out = nullptr;
        return kResultFalse;
    }
    // Keeps the tag alone, in call order and with repeats, so a test can compare the whole
    // sequence of reports at once.
    tresult parameterChanged(FUnknown*, int32 tag) override {
        tags.push_back(tag);
        return kResultOk;
    }
    std::vector<int32> tags;
};

}  // namespace

TEST(AttributeValue, CopiedTextIsOwnedAndIndependent) {
    const AttributeValue source = AttributeValue::fromText("abc");
    AttributeValue copy(source);
    EXPECT_TRUE(copy.isText());
    EXPECT_NE(copy.type & AttributeValue::kOwned, 0);
    // Different addresses with equal characters show a deep copy. If both values shared one
    // pointer, clearing the copy would take the text away from the source.
    EXPECT_NE(copy.value.text, source.value.text);
    EXPECT_STREQ(copy.value.text, "abc");
    copy.clear();
    EXPECT_EQ(copy.type, 0);
    EXPECT_EQ(copy.value.integer, 0);
    EXPECT_STREQ(source.value.text, "abc");
}

TEST(AttributeValue, CopiedObjectHoldsOneReference) {
    // adopt takes over the reference the new object starts with and adds none. The count is
    // therefore 1 here, held raises it to 2 and copy to 3.
    auto stream = HostRef<MemoryStream>::adopt(new MemoryStream());
    {
        const AttributeValue held = AttributeValue::fromObject(static_cast<IHostStream*>(stream.get()));
        EXPECT_EQ(countOf(stream.get()), 2u);
        AttributeValue copy;
        copy = held;
        EXPECT_EQ(countOf(stream.get()), 3u);
        copy = AttributeValue::fromInteger(32);  // assignment clears the target first
        // Only the reference of copy is given back; held keeps its own until the block ends.
        EXPECT_EQ(countOf(stream.get()), 2u);
        EXPECT_TRUE(copy.isInteger());
        EXPECT_EQ(copy.value.integer, 32);
    }
    // The end of the block destroys held, which releases its reference. By then copy holds an
    // integer and has nothing to release.
    EXPECT_EQ(countOf(stream.get()), 1u);
}

TEST(AttributeValue, NullTextAndPlainValuesCopyAsTheirBytes) {
    AttributeValue nullText;
    // A text type without a text: copying must not read characters through the null pointer. The
    // whole type is compared below, so the copy may not carry kOwned either, as it owns nothing.
    nullText.type = AttributeValue::kText;
    const AttributeValue copy(nullText);
    EXPECT_EQ(copy.type, AttributeValue::kText);
    EXPECT_EQ(copy.value.text, nullptr);
    const AttributeValue rate(AttributeValue::fromFloat(48000.0));
    EXPECT_EQ(AttributeValue(rate).value.floating, 48000.0);
}

TEST(CmTLinkedList, RemovingByIndexKeepsHeadAndTail) {
    CmTLinkedList<int> list;
    for (int v : {10, 20, 30}) {
        ASSERT_TRUE(list.add(v));
    }
    // Taking away the tail, 30, has to move the tail back to 20 and end the chain there. The add
    // of 40 below would go wrong if the list still took the removed node for its tail.
    ASSERT_TRUE(list.removeIndex(2));
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.lastNode()->element, 20);
    EXPECT_EQ(list.lastNode()->next, nullptr);
    ASSERT_TRUE(list.add(40));
    EXPECT_EQ(*list.at(2), 40);
    // The list is 10, 20, 40 now, so 2 is the last valid index. Indexes on either side of the
    // range are refused and change nothing.
    EXPECT_FALSE(list.removeIndex(3));
    EXPECT_FALSE(list.removeIndex(-1));
    ASSERT_TRUE(list.removeIndex(0));
    EXPECT_EQ(list.firstNode()->element, 20);
    // An index past the end still gives a pointer that can be read, here to a zero. The answer
    // alone therefore can't tell a missing element from a stored 0.
    EXPECT_EQ(*list.at(5), 0);  // the null cell
    EXPECT_TRUE(list.remove(40));
    // With 10 and 40 gone only 20 is left, so head and tail have to be the same node.
    EXPECT_EQ(list.lastNode(), list.firstNode());
    EXPECT_FALSE(list.remove(99));
}

TEST(CmTLinkedList, SearchesAndIterators) {
    CmTLinkedList<int> list;
    for (int v : {1, 2, 1, 3}) {
        list.add(v);
    }
    EXPECT_EQ(list.occurrences(1), 2);
    EXPECT_TRUE(list.contains(3));
    EXPECT_FALSE(list.contains(4));
    // find answers the address of the element inside its node, not of a copy, hence the comparison
    // of pointers.
    EXPECT_EQ(list.find(2), &list.firstNode()->next->element);
    CmTIterator<int>* it = list.newIterator();
    it->last();
    // previous answers the element the iterator stands on and then steps back: from the 3 at the
    // end it gives 3 and moves to the later of the two 1s.
    EXPECT_EQ(*it->previous(), 3);
    EXPECT_EQ(*it->current(), 1);
    // Removal takes the first element equal to the current one, not the node under the iterator.
    // With 1, 2, 1, 3 and the iterator on the later 1, the head goes and 2, 1, 3 stays.
    ASSERT_TRUE(list.removeCurrent(*it));  // the first 1
    delete it;
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.firstNode()->element, 2);
    // Like the iterator above, the new container belongs to the caller, who has to delete it.
    CmTContainer<int>* empty = list.newEmpty();
    EXPECT_TRUE(empty->isEmpty());
    delete empty;
    list.removeAll();
    EXPECT_EQ(list.size(), 0);
}

TEST(PValueContainer, CheckboxesAndTheRateListAreSetUpAndFound) {
    auto context = HostRef<HostContext>::adopt(new HostContext());
    RecordingController controller;
    {
        PValueContainer container(context.get(), &controller);
        // No parameter exists yet, so the second reference is the container's own.
        EXPECT_EQ(countOf(context.get()), 2u);
        IHostParameter* monitor = container.addCheckbox(100, "Monitor");
        IHostParameter* rate = container.addSampleRateList();
        ASSERT_NE(monitor, nullptr);
        ASSERT_NE(rate, nullptr);

        auto* monitorHost = static_cast<HostParameter*>(monitor);
        auto* rateHost = static_cast<HostParameter*>(rate);
        // The lists are compared whole, so the order of the setup calls counts and an additional
        // call would fail the test too.
        EXPECT_EQ(monitorHost->setupCalls(),
                  (std::vector<std::string>{"initCheckbox(0,0)", "setDefaultNormalized(0.000000)", "setFlags(1,0)"}));
        EXPECT_EQ(rateHost->setupCalls(), (std::vector<std::string>{"initOptionList(44.1 kHz,0)", "setFlags(1,0)"}));
        EXPECT_EQ(rateHost->entries(), (std::vector<std::string>{"44.1 kHz", "48 kHz"}));
        // addSampleRateList takes no tag from its caller. The parameter gets one only when the
        // container has a controller.
        EXPECT_EQ(rate->getTag(), 103);

        EXPECT_EQ(container.findByKey("SampleRate"), rate);
        EXPECT_EQ(container.findByKey("samplerate"), nullptr);
        EXPECT_EQ(container.findByTag(100), monitor);
        EXPECT_EQ(container.findByTag(5), nullptr);

        // A change made on the host's side has to pass through to the controller once, under the
        // parameter's own tag.
        monitorHost->userSetValue(1);
        rateHost->userSetValue(1);
        EXPECT_EQ(controller.tags, (std::vector<int32>{100, 103}));
    }
    EXPECT_EQ(countOf(context.get()), 1u);  // the parameters and the context reference are gone
}

TEST(PValueContainer, AHostWithoutParametersAddsNothing) {
    auto context = HostRef<HostContext>::adopt(new HostContext());
    // The refusal covers one kind only: the checkbox fails and must leave no entry behind, while
    // the same context still creates the rate list.
    context->refuse(kHostCheckboxParameterKind);
    PValueContainer container(context.get(), nullptr);
    EXPECT_EQ(container.addCheckbox(100, "Monitor"), nullptr);
    EXPECT_EQ(container.entries().count(), 0);
    IHostParameter* rate = container.addSampleRateList();
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->getTag(), -1);  // no controller: no tag given
    // A container can be made without a context; adding to it then answers null.
    PValueContainer withoutContext(nullptr, nullptr);
    EXPECT_EQ(withoutContext.addSampleRateList(), nullptr);
}
