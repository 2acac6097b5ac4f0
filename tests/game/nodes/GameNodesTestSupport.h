#pragma once

// What the game node tests share beyond the content node tests' helpers: a
// memory driver that also notes the world transforms and materials it is
// given, and the user clip planes it is asked to switch.

#include "device/CQENDevice.h"
#include "engine/nodes/ContentNodesTestSupport.h"
#include "support/MemoryVideoDriver.h"

#include <vector>

namespace qen {
namespace test {

// For a test that makes a device of its own, which takes the place of the
// device singleton (getDevice) until it goes: puts the singleton back when
// the keeper goes, so that it is neither lost nor taken for a leak.
class SDeviceSingletonKeeper {
    // Reaches the device's protected singleton calls; never made.
    struct SInstanceAccess : CQENDevice {
        using CQENDevice::peekInstance;
        using CQENDevice::setInstance;
    };

public:
    SDeviceSingletonKeeper() : Previous(SInstanceAccess::peekInstance()) {}
    ~SDeviceSingletonKeeper() { SInstanceAccess::setInstance(Previous); }
    SDeviceSingletonKeeper(const SDeviceSingletonKeeper&) = delete;
    SDeviceSingletonKeeper& operator=(const SDeviceSingletonKeeper&) = delete;

private:
    CQENDevice* Previous;
};

// A node of class T named `name` under the parent, which holds its only
// reference.
template <class T = BaseNode>
T* addNamed(BaseNode* parent, const char* name) {
    T* node = new T(SContentKey(), parent);
    node->setName(SNameId(name));
    node->releaseRef();
    return node;
}

class CRecordingDriver : public CMemoryVideoDriver {
public:
    struct SClipPlaneCall {
        u32 index;
        SClipPlane plane;
        bool enable;
    };

    void setTransform(TransformState state, const core::matrix4& matrix) override {
        CMemoryVideoDriver::setTransform(state, matrix);
        if (state == TransformState::World)
            worlds.push_back(matrix);
    }
    void setMaterial(const SVideoMaterial& material) override {
        CMemoryVideoDriver::setMaterial(material);
        materials.push_back(material);
    }
    bool setClipPlane(u32 index, const SClipPlane& plane, bool enable) override {
        clipPlanes.push_back({index, plane, enable});
        return CMemoryVideoDriver::setClipPlane(index, plane, enable);
    }
    void enableClipPlane(u32 index, bool enable) override {
        clipPlanes.push_back({index, SClipPlane(), enable});
        CMemoryVideoDriver::enableClipPlane(index, enable);
    }

    std::vector<core::matrix4> worlds;
    std::vector<SVideoMaterial> materials;
    std::vector<SClipPlaneCall> clipPlanes;
};

} // namespace test
} // namespace qen
