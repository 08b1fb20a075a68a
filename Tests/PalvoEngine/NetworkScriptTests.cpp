// Networking reaching scripts through the script host: an RPC method found by name with its
// arguments unpacked into managed values, the attribute and parameter checks, and a script's
// OnSerializeNetworkView packing through the managed BitStream.
#include <gtest/gtest.h>

#include <string>

#include "Platform/Network/BitStream.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkRPC.h"
#include "Runtime/Networking/NetworkView.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"

// Installs a NetworkManager with default settings in the global manager slot and builds one object
// holding a NetworkView with scene ID 1 and a NetSink script. Tests then push bits in through Call
// or through the view's pack and unpack calls, and read the effect back from the script's managed
// m_Total field.
class NetworkScripts : public EngineApiTest
{
protected:
    void SetUp() override
    {
        EngineApiTest::SetUp();
        manager = static_cast<NetworkManager*>(Object::Produce(NetworkManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        manager->ResetToDefaults();
        SetManagerByIndex(kNetworkManager, manager);
        go = CreateGameObject("Sink", "Transform", "NetworkView", nullptr);
        view = static_cast<NetworkView*>(go->FindComponentOfExactClass(NetworkView::kClassID));
        view->SetViewID(NetworkViewID::Scene(1));
        std::string error;
        sink = static_cast<MonoBehaviour*>(
            AddComponentWithScriptClass(*go, MonoBehaviour::kClassID, FindScriptingClass("ScriptTests.dll", "ScriptTests", "NetSink"), &error));
        // A fatal failure in SetUp makes gtest skip the test body, so tests may use sink without a
        // null check; TearDown still runs.
        ASSERT_NE(sink, nullptr) << error;
        LoggedLines().clear();
    }
    void TearDown() override
    {
        // Empties the global slot so that nothing run after this test finds its manager there.
        SetManagerByIndex(kNetworkManager, nullptr);
        EngineApiTest::TearDown();
    }
    int32_t Total() const { return reinterpret_cast<ScriptTests_NetSink*>(sink->GetInstance())->m_Total; }

    // The call of `name` with the arguments after a header of scene ID 1 and mode 0.
    void Call(const char* name, const RakNet::BitStream& arguments)
    {
        RakNet::BitStream payload;
        NetworkViewID::Scene(1).Write(payload);
        const uint8_t mode = 0;
        payload.WriteBits(&mode, 3, true);
        // Measured in bits, not bytes: the three mode bits mean that the arguments need not start
        // on a byte boundary.
        const size_t offset = payload.GetNumberOfBitsUsed();
        payload.WriteBitsFrom(arguments, arguments.GetNumberOfBitsUsed());
        RPCCall call;
        call.name = name;
        // The call only points at the local payload, which lives until Call returns.
        call.payload = &payload;
        call.argumentOffset = offset;
        call.viewID = view->GetViewID();
        call.viewInstanceID = view->GetInstanceID();
        manager->InvokeRPC(*go, call, *view);
    }

    NetworkManager* manager = nullptr;
    Palvo::GameObject* go = nullptr;
    NetworkView* view = nullptr;
    MonoBehaviour* sink = nullptr;
};

TEST_F(NetworkScripts, AnRPCMethodGetsItsArgumentsAsManagedValues)
{
    RakNet::BitStream arguments;
    arguments.Write(static_cast<int32_t>(5));
    // The string goes through RakNet's compressor, with 4096 as its length limit, so its bits are
    // not plain characters.
    RakNet::StringCompressor::EncodeString("x", 4096, arguments);
    for (float f : {1.0f, 2.0f, 3.0f})
        arguments.Write(f);
    Call("Take", arguments);
    EXPECT_EQ(Total(), 5);
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(NetworkScripts, AMethodWithoutTheAttributeOrWithOtherParametersIsNotRun)
{
    RakNet::BitStream number;
    number.Write(static_cast<int32_t>(5));
    Call("Plain", number);
    EXPECT_TRUE(Logged("RPC call failed because the function 'Plain' in 'NetSink' does not have the RPC attribute. You need to add the RPC attribute in "
                       "front of the function declaration"));
    // One int is too little here: the test above had to send an int, a string and three floats to
    // the same method.
    Call("Take", number);
    EXPECT_TRUE(Logged("Failed to invoke arriving RPC method because the parameters didn't match the function declaration. 'Take' of 'NetSink'."));
    Call("Missing", number);
    EXPECT_TRUE(Logged("RPC call failed because the function 'Missing' does not exist in any script attached to'Sink'"));
    // Checked once at the end, it covers the three refused calls: had the 5 reached the script as
    // in the test above, the total would be 5.
    EXPECT_EQ(Total(), 0);
}

TEST_F(NetworkScripts, AnObservedScriptPacksAndUnpacksItsStateThroughTheBitStream)
{
    view->SetObserved(sink);
    view->SetStateSynchronization(NetworkView::kUnreliable);
    // Four different bytes, so that the check below shows their order as well as their values.
    reinterpret_cast<ScriptTests_NetSink*>(sink->GetInstance())->m_Total = 0x01020304;
    RakNet::BitStream stream;
    view->PackState(stream, nullptr, nullptr, kStateUpdateMsg);
    // After the 12 header bytes: the int's bytes.
    const std::vector<uint8_t> bytes(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
    // Must stop the test on a short stream, since begin() + 12 would then lie out of range.
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.end()), (std::vector<uint8_t>{0x04, 0x03, 0x02, 0x01}));

    // Only the int's four bytes, low byte first, without the 12 header bytes that packing puts in
    // front.
    const uint8_t state[] = {0x09, 0x00, 0x00, 0x00};
    RakNet::BitStream in(state, sizeof(state), true);
    view->UnpackState(in, NetworkMessageInfo(), kStateUpdateMsg);
    EXPECT_EQ(Total(), 9);
}
