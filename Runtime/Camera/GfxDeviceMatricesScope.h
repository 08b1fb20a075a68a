#pragma once

#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"

// The device's world, view and projection matrices, put back when the scope ends on any way out.
class GfxDeviceMatricesScope
{
public:
    explicit GfxDeviceMatricesScope(GfxDevice& device)
        : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
    {
    }
    ~GfxDeviceMatricesScope()
    {
        m_Device.SetWorldMatrix(m_World);
        m_Device.SetViewMatrix(m_View);
        m_Device.SetProjectionMatrix(m_Projection);
    }
    GfxDeviceMatricesScope(const GfxDeviceMatricesScope&) = delete;
    GfxDeviceMatricesScope& operator=(const GfxDeviceMatricesScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World, m_View, m_Projection;
};
