// One mouse move routed through a scene of controls, as the device sends it:
// the scene manager hands it to the current scene, children first, and
// every control tracks its hover by hit-testing its template's face, until
// the control under the pointer takes the move. The limit is a flat loop
// over the same faces' window rectangles, in the same order, stopping at the
// first that holds the point.
//
// The controls stand in a grid of 20 x 20 cells; the pointer moves between
// two points inside the first control, which the route reaches last, so
// every control is visited and the hover never changes (nothing is posted).
// Both sides must find the same control; a case that does not stops with an
// error. Reported per control (ns), with the ratio ours / limit; run with
// --benchmark_repetitions to read medians.

#include "BenchSupport.h"
#include "core/events/RouteEvent.h"
#include "core/refptr.h"
#include "device/events/CEventMouseInput.h"
#include "scene/ControlNode.h"
#include "scene/SceneManager.h"
#include "scene/SceneNode.h"
#include "scene/TemplateCollectionNode.h"
#include "video/CVideoDriverNull.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace qen;
using qen::bench::PairTimer;

namespace {

constexpr f32 kCell = 20.f;
constexpr u32 kColumns = 50;

// A face hit anywhere inside its bounds, as a sprite without alpha is.
class BenchFace : public BaseNode {
public:
    using BaseNode::BaseNode;
    QEN_NODE_CLONE(BenchFace)
    bool isHitAt(const core::vector2df& point) const override { return isVisible() && isPointInside(point); }
};

struct SRouteData {
    explicit SRouteData(u32 count) {
        driver = core::refptr<CVideoDriverNull>(new CVideoDriverNull(nullptr, core::size2du(1024, 768), 32));
        manager = core::refptr<SceneManager>(new SceneManager());
        templates = core::refptr<TemplateCollectionNode>(new TemplateCollectionNode());
        auto* cell = new BaseNode(SContentKey(), templates.get());
        cell->setName(SNameId("Cell"));
        cell->releaseRef();
        auto* face = new BenchFace(SContentKey(), cell);
        face->setBounds(core::vector3df(kCell - 2.f, kCell - 2.f, 0.f));
        face->setPosition(core::vector3df(1.f, 1.f, 0.f));
        face->releaseRef();
        templates->onLoaded();
        manager->setTemplateCollection(templates.get());

        scene = core::refptr<SceneNode>(new SceneNode());
        for (u32 i = 0; i < count; ++i) {
            auto* control = new ControlNode(SContentKey(), scene.get());
            control->setPosition(core::vector3df((i % kColumns) * kCell, (i / kColumns) * kCell, 0.f));
            control->setTemplateName(SNameId("Cell"));
            control->releaseRef();
        }
        manager->setScene(scene.get());
        // Brings every transform up to date, as the first frame would.
        manager->render(driver.get());
        // Window rectangles of the faces, in the order the route visits them.
        for (u32 i = count; i-- > 0;) {
            const auto* control = static_cast<const ControlNode*>(scene->getChildren()[i]);
            const BaseNode* face = control->getTemplateRoot()->getChildren()[0];
            const core::matrix4& m = face->getAbsoluteTransform();
            const core::vector3df& size = face->getBounds();
            rectangles.push_back(core::rectf(m[12], m[13], m[12] + size.x, m[13] + size.y));
            visited.push_back(i);
        }
    }

    // Ours: the index of the hovered control that took the move, or -1.
    s32 route(s32 x, s32 y) {
        auto* move = new CEventMouseInputMove(x, y);
        const bool handled = RouteEvent(manager.get(), ERM_TUNNEL, move);
        move->releaseRef();
        if (!handled)
            return -1;
        const auto* first = static_cast<const ControlNode*>(scene->getChildren()[0]);
        return first->isHovered() ? 0 : -2;
    }

    // The limit: the first rectangle strictly holding the point, as the
    // faces' own test has it.
    s32 flat(s32 x, s32 y) const {
        const f32 px = static_cast<f32>(x);
        const f32 py = static_cast<f32>(y);
        for (size_t i = 0; i < rectangles.size(); ++i) {
            const core::rectf& r = rectangles[i];
            if (px > r.x1 && px < r.x2 && py > r.y1 && py < r.y2)
                return static_cast<s32>(visited[i]);
        }
        return -1;
    }

    core::refptr<CVideoDriverNull> driver;
    core::refptr<SceneManager> manager;
    core::refptr<TemplateCollectionNode> templates;
    core::refptr<SceneNode> scene;
    std::vector<core::rectf> rectangles;
    std::vector<u32> visited;
};

void ControlRoute(benchmark::State& state) {
    const u32 count = static_cast<u32>(state.range(0));
    SRouteData data(count);
    s32 ours = 0;
    s32 limit = 0;
    u32 step = 0;
    // Thread time: on a shared machine wall time charges one side for the
    // other processes that preempt it.
    PairTimer timer(PairTimer::ETimeSource::ThreadCpu);
    for (auto _ : state) {
        const s32 x = (step++ & 1) ? 5 : 12;
        timer.run(
            state, [&] { ours = data.route(x, 10); }, [&] { limit = data.flat(x, 10); });
        if (ours != limit || ours != 0) {
            qen::bench::failCase(state, "the two sides found different controls");
            return;
        }
    }
    timer.report(state, qen::bench::SPairCounters{"ours_ns", "limit_ns", 1e9}, count);
}

} // namespace

BENCHMARK(ControlRoute)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
