// Scrolling a list by one row: the list refreshes its visible elements
// (each gets its item's text, template and enabled flag), lays them out and
// puts its scroll thumb in step. Its cost must depend on the visible
// elements only, whatever the number of items: the cases run 100, 10,000
// and 1,000,000 items through the same ten visible rows.
//
// The counterpart is the least a scroll can do: the same texts written
// straight into ten text nodes, the same positions and the same slider
// update, without the list. After every iteration both must show the same
// texts and slider value; a case that does not stops with an error.
// Reported per scroll (us), with the ratio ours / direct; run with
// --benchmark_repetitions to read medians.

#include "BenchSupport.h"
#include "controls/ListNode.h"
#include "controls/SliderNode.h"
#include "core/properties/CPropertyData.h"
#include "core/refptr.h"
#include "nodes/TextNode.h"
#include "scene/SceneManager.h"
#include "scene/SceneNode.h"
#include "scene/TemplateCollectionNode.h"
#include "video/CVideoDriverNull.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace qen;
using qen::bench::PairTimer;

namespace {

constexpr f32 kRowWidth = 200.f;
constexpr f32 kRowHeight = 25.f;
constexpr s32 kVisibleRows = 10;

template <class T>
T* makeChild(BaseNode* parent, const char* name, const core::vector3df& size) {
    T* node = new T(SContentKey(), parent);
    node->setName(SNameId(name));
    node->setBounds(size);
    node->releaseRef();
    return node;
}

// A scroll thumb of the list's height.
void addThumb(BaseNode* parent) {
    makeChild<BaseNode>(parent, "SlidingArea", core::vector3df(20.f, kRowHeight * kVisibleRows, 0.f));
    makeChild<BaseNode>(parent, "Knob", core::vector3df(20.f, 20.f, 0.f));
}

struct SScrollData {
    explicit SScrollData(s32 count) : itemCount(count) {
        driver = core::refptr<CVideoDriverNull>(new CVideoDriverNull(nullptr, core::size2du(1024, 768), 32));
        manager = core::refptr<SceneManager>(new SceneManager());
        templates = core::refptr<TemplateCollectionNode>(new TemplateCollectionNode());
        BaseNode* rows = makeChild<BaseNode>(templates.get(), "Rows", core::vector3df());
        ControlNode* element = makeChild<ControlNode>(rows, "Element", core::vector3df(kRowWidth, kRowHeight, 0.f));
        makeChild<TextNode>(element, "Text", core::vector3df(kRowWidth, kRowHeight, 0.f));
        auto* slider = makeChild<SliderNode>(rows, "Slider", core::vector3df(20.f, kRowHeight * kVisibleRows, 0.f));
        slider->setPosition(core::vector3df(kRowWidth + 10.f, 0.f, 0.f));
        slider->setKnobType(SliderNode::EKT_SCROLL_THUMB);
        slider->setTemplateName(SNameId("Thumb"));
        addThumb(makeChild<BaseNode>(templates.get(), "Thumb", core::vector3df()));
        templates->onLoaded();
        manager->setTemplateCollection(templates.get());

        scene = core::refptr<SceneNode>(new SceneNode());
        list = makeChild<ListNode>(scene.get(), "Items", core::vector3df(kRowWidth, kRowHeight * kVisibleRows, 0.f));
        list->setCircular(false);
        list->setTemplateName(SNameId("Rows"));
        list->setItemsCount(count);
        texts.reserve(static_cast<size_t>(count));
        for (s32 i = 0; i < count; ++i) {
            texts.push_back(core::stringw((L"item " + std::to_wstring(i)).c_str()));
            list->setItemText(i, 0, texts.back());
        }

        // The direct side: ten text nodes and a slider of the same parts.
        rowsDirect = makeChild<BaseNode>(scene.get(), "Direct", core::vector3df());
        for (s32 i = 0; i < kVisibleRows; ++i)
            textsDirect.push_back(makeChild<TextNode>(rowsDirect, "Text", core::vector3df(kRowWidth, kRowHeight, 0.f)));
        sliderDirect = makeChild<SliderNode>(scene.get(), "Slider", core::vector3df());
        sliderDirect->setKnobType(SliderNode::EKT_SCROLL_THUMB);
        sliderDirect->setTemplateName(SNameId("Thumb"));

        manager->setScene(scene.get());
        manager->render(driver.get());
    }

    void scrollList(s32 top) { list->scrollTo(top); }

    void scrollDirect(s32 top) {
        for (s32 b = 0; b < kVisibleRows; ++b) {
            textsDirect[static_cast<size_t>(b)]->setText(texts[static_cast<size_t>(top + b)]);
            textsDirect[static_cast<size_t>(b)]->setPosition(core::vector3df(0.f, kRowHeight * b, 0.f));
        }
        sliderDirect->setMinValue(0.f);
        sliderDirect->setMaxValue(static_cast<f32>(itemCount));
        sliderDirect->setValue(static_cast<f32>(top));
        sliderDirect->setDeltaValue(static_cast<f32>(kVisibleRows));
    }

    // Both sides show the same rows and thumb.
    bool agree() const {
        if (list->getElementCount() != kVisibleRows)
            return false;
        for (s32 b = 0; b < kVisibleRows; ++b) {
            const auto* text = static_cast<const TextNode*>(list->getElementNode(b)->getChildren()[0]);
            if (text->getText() != textsDirect[static_cast<size_t>(b)]->getText())
                return false;
        }
        const SliderNode* thumb = list->getSlider();
        return thumb && thumb->getValue() == sliderDirect->getValue() &&
               thumb->getKnob()->getPosition() == sliderDirect->getKnob()->getPosition();
    }

    s32 itemCount;
    core::refptr<CVideoDriverNull> driver;
    core::refptr<SceneManager> manager;
    core::refptr<TemplateCollectionNode> templates;
    core::refptr<SceneNode> scene;
    ListNode* list = nullptr;
    std::vector<core::stringw> texts;
    BaseNode* rowsDirect = nullptr;
    std::vector<TextNode*> textsDirect;
    SliderNode* sliderDirect = nullptr;
};

void ListScrollByOneRow(benchmark::State& state) {
    const s32 count = static_cast<s32>(state.range(0));
    SScrollData data(count);
    const s32 lastTop = count - kVisibleRows;
    s32 top = 0;
    // Thread time: on a shared machine wall time charges one side for the
    // other processes that preempt it.
    PairTimer timer(PairTimer::ETimeSource::ThreadCpu);
    for (auto _ : state) {
        top = top >= lastTop ? 0 : top + 1;
        timer.run(
            state, [&] { data.scrollList(top); }, [&] { data.scrollDirect(top); });
        timer.check(state, data.list->getTopItem() == top && data.agree(), "the two sides show different rows");
    }
    timer.report(state, qen::bench::SPairCounters{"ours_us", "direct_us", 1e6});
}

} // namespace

BENCHMARK(ListScrollByOneRow)->Arg(100)->Arg(10000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
