/*
 * Tests view controllers, windows and the headless application loop by recording callbacks as
 * strings and comparing the whole sequence. Rotation, run loop and script events append to one
 * global list, which those tests clear first, while the modal presentation test passes its own
 * list to its controllers. The expected lists therefore fix both which callbacks arrive and their
 * order between controller, view and delegate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Application/PlatformApplication.h"

namespace
{
std::vector<std::string> g_Calls;

class RecordingController : public PlatformViewController
{
public:
    // Bit n of the mask allows orientation n, so 1u << 4 allows orientation 4 alone.
    explicit RecordingController(unsigned mask) : m_Mask(mask) {}
    unsigned SupportedInterfaceOrientations() override { return m_Mask; }
    void ViewWillAppear(bool) override { g_Calls.push_back("appear " + std::to_string(InterfaceOrientation())); }
    void ViewWillTransitionToSize(PlatformSize size, PlatformTransitionCoordinator* coordinator) override
    {
        const PlatformAffineTransform t = coordinator->TargetTransform();
        // For a rotation a is the cosine and b the sine, so a = 0 and b = 1 give 90 degrees.
        // Rounding absorbs the small error of the floating point matrix.
        const int degrees = static_cast<int>(std::lround(std::atan2(t.b, t.a) * 180.0 / M_PI));
        g_Calls.push_back("transition " + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)) + " " +
                          std::to_string(degrees));
        // The block notes the orientation at the time it runs, which in the turns tested here is
        // already the new one.
        coordinator->AnimateAlongside([this] { g_Calls.push_back("done " + std::to_string(InterfaceOrientation())); });
    }

private:
    unsigned m_Mask;
};

class SizedView : public PlatformView
{
public:
    void LayoutSubviews() override
    {
        g_Calls.push_back("layout " + std::to_string(int(Bounds().width)) + "x" + std::to_string(int(Bounds().height)));
    }
};
}

TEST(PlatformViews, TheRootTurnsOnlyToOrientationsItSupports)
{
    g_Calls.clear();
    PlatformScreen screen(PlatformSize{320, 568}, 2.0, true);
    PlatformWindow window(&screen);
    SizedView view;
    // Every orientation but 2 is allowed.
    RecordingController controller(kPlatformAllOrientationsMask & ~(1u << 2));
    controller.SetView(&view);
    window.SetRootViewController(&controller);
    EXPECT_EQ(controller.InterfaceOrientation(), 1);
    EXPECT_TRUE(window.RotateRoot(3, true));
    // A refused turn returns false and must also leave no trace in g_Calls, which the full
    // comparison below checks.
    EXPECT_FALSE(window.RotateRoot(2, true));  // not supported: nothing at all
    EXPECT_FALSE(window.RotateRoot(3, true));  // already there
    // Orientations 3 and 4 share the size 568x320, so this turn of 180 degrees brings a transition
    // but no further layout.
    EXPECT_TRUE(window.RotateRoot(4, true));
    // Laid out when it joins the window, then at each new size.
    const std::vector<std::string> expected = {"appear 1",      "layout 0x0",       "layout 320x568", "transition 568x320 90", "layout 568x320",
                                               "done 3",        "transition 568x320 180", "done 4"};
    EXPECT_EQ(g_Calls, expected);
    EXPECT_EQ(window.Bounds().width, 568.0);
    EXPECT_EQ(view.Frame().height, 320.0);
    // Locals are destroyed in reverse order, so the controller goes before the window. Detaching
    // it first keeps the window from holding a root that no longer exists.
    window.SetRootViewController(nullptr);
}

TEST(PlatformViews, AFixedControllerTakesItsOrientationWhenItBecomesRoot)
{
    g_Calls.clear();
    PlatformScreen screen(PlatformSize{320, 568}, 2.0, true);
    PlatformWindow window(&screen);
    SizedView view;
    RecordingController landscape(1u << 4);
    landscape.SetView(&view);
    window.SetRootViewController(&landscape);
    EXPECT_EQ(landscape.InterfaceOrientation(), 4);
    // The view is already 568 wide without any call to RotateRoot: becoming root is enough to turn
    // it.
    EXPECT_EQ(view.Frame().width, 568.0);
    // The mode size is the screen's 320x568 points times the scale of 2, and it stays upright
    // although the root is landscape.
    EXPECT_EQ(screen.PreferredModeSize(), (PlatformSize{640, 1136}));
    window.SetRootViewController(nullptr);
}

namespace
{
// Logs the application's life cycle and sets up a display link on first activation. The link
// belongs to the delegate and ends with it.
class LoopDelegate : public PlatformApplicationDelegate
{
public:
    void DidBecomeActive() override
    {
        g_Calls.push_back("active");
        // The script activates the application again later. By then the link exists, so the set-up
        // is not repeated.
        if (m_Link == nullptr)
        {
            PlatformApplication* app = PlatformApplication::Shared();
            // Even with a delay of zero the block runs after this callback and not inside it; the
            // test expects "active" and then "start".
            app->PerformAfterDelay([this, app] {
                g_Calls.push_back("start");
                m_Link = std::make_unique<PlatformDisplayLink>([app] { g_Calls.push_back("frame at tick " + std::to_string(app->Ticks())); });
                // The link fires on every second tick, which gives frames at ticks 2, 4 and 6.
                m_Link->SetFrameInterval(2);
                m_Link->AddToRunLoop();
            }, 0.0);
        }
    }
    void WillResignActive() override { g_Calls.push_back("resign"); }
    void DidEnterBackground() override { g_Calls.push_back("background"); }
    void WillEnterForeground() override { g_Calls.push_back("foreground"); }
    // The shared application must still exist at this point, because its tick count is read here.
    void WillTerminate() override { g_Calls.push_back("terminate after " + std::to_string(PlatformApplication::Shared()->Ticks()) + " ticks"); }

private:
    std::unique_ptr<PlatformDisplayLink> m_Link;
};
}

namespace
{
class ThrowingDelegate : public PlatformApplicationDelegate
{
public:
    bool DidFinishLaunching() override { throw std::runtime_error("launch failed"); }
};
}

TEST(PlatformApplication, ARunEndedByAnExceptionLeavesNoSharedApplication)
{
    // The run finds its delegate by this name. The cast gives the lambda the base pointer as its
    // return type.
    PlatformRegisterDelegateClass("ThrowingDelegate", [] { return static_cast<PlatformApplicationDelegate*>(new ThrowingDelegate()); });
    std::string error;
    EXPECT_THROW(PlatformApplicationMain("ThrowingDelegate", PlatformLaunchConfig(), error), std::runtime_error);
    // The exception passes through PlatformApplicationMain to the caller, and the shared pointer
    // has to be cleared on that way out too.
    EXPECT_EQ(PlatformApplication::Shared(), nullptr);
    // A window made afterwards finds no application to register with.
    PlatformWindow window(nullptr);
    window.MakeKeyAndVisible();
    EXPECT_FALSE(window.IsKey());
}

TEST(PlatformApplication, HeadlessRunLoopTicksTheDisplayLinkAndDeliversTheScript)
{
    g_Calls.clear();
    PlatformRegisterDelegateClass("LoopDelegate", [] { return static_cast<PlatformApplicationDelegate*>(new LoopDelegate()); });
    PlatformLaunchConfig config;
    // Frames of the display link are counted, not ticks: three frames at an interval of 2 end the
    // run after 6 ticks.
    config.frames = 3;
    std::string error;
    // The leading number is the count of frames delivered before the event. After frame 1,
    // background brings resign and background, foreground brings foreground and active, and resign
    // follows. After frame 2 the first become-active is delivered, and the second adds nothing
    // because the application is active already.
    ASSERT_TRUE(ParseScriptedEvents("1 background\n1 foreground\n1 resign\n2 become-active\n2 become-active\n", config.events, error));
    EXPECT_EQ(PlatformApplicationMain("LoopDelegate", config, error), 0) << error;
    const std::vector<std::string> expected = {
        "active",    "start",      "frame at tick 2", "resign", "background", "foreground", "active", "resign",
        "frame at tick 4", "active", "frame at tick 6", "terminate after 6 ticks"};
    EXPECT_EQ(g_Calls, expected);
    EXPECT_EQ(PlatformApplication::Shared(), nullptr);

    config.backend = "teletype";
    // An unknown backend ends the run with 1 and a message. The recorded calls were compared
    // before this, so it cannot disturb them.
    EXPECT_EQ(PlatformApplicationMain("LoopDelegate", config, error), 1);
    EXPECT_EQ(error, "no platform backend named 'teletype'");
    EXPECT_EQ(PlatformApplicationMain("NoSuchDelegate", PlatformLaunchConfig(), error), 1);
    EXPECT_EQ(error, "no application delegate class named 'NoSuchDelegate'");
}

namespace
{
// Notes each appearance call with its controller's name.
class NotedController : public PlatformViewController
{
public:
    // The list is held by reference and must outlive the controller; the test declares it first
    // for that reason.
    NotedController(const char* name, std::vector<std::string>& notes) : m_Name(name), m_Notes(notes) {}
    void ViewWillAppear(bool) override { m_Notes.push_back(m_Name + " will appear"); }
    void ViewDidAppear(bool) override { m_Notes.push_back(m_Name + " did appear"); }
    void ViewWillDisappear(bool) override { m_Notes.push_back(m_Name + " will disappear"); }
    void ViewDidDisappear(bool) override { m_Notes.push_back(m_Name + " did disappear"); }

private:
    std::string m_Name;
    std::vector<std::string>& m_Notes;
};
}

// A presented controller covers the presenting one's parent view until dismissed; each side is told
// in order as the other comes and goes.
TEST(PlatformViews, PresentingModallyCoversTheViewUntilDismissed)
{
    std::vector<std::string> notes;
    PlatformView parent(PlatformRect{0, 0, 320, 480});
    PlatformView engineView(PlatformRect{0, 0, 320, 480});
    PlatformView adView;
    // The presented view is placed in the superview of the presenting one, so engineView needs a
    // parent before anything is presented.
    parent.AddSubview(&engineView);
    NotedController engine("engine", notes);
    NotedController ad("ad", notes);
    engine.SetView(&engineView);
    ad.SetView(&adView);

    engine.PresentViewController(&ad);
    // The notices interleave: both "will" calls come before both "did" calls, with the side that
    // leaves first in each pair.
    EXPECT_EQ(notes, (std::vector<std::string>{"engine will disappear", "ad will appear", "engine did disappear", "ad did appear"}));
    EXPECT_EQ(engine.PresentedViewController(), &ad);
    EXPECT_EQ(ad.PresentingViewController(), &engine);
    ASSERT_EQ(adView.Superview(), &parent);
    // adView was made without a frame and takes the size of the area it covers.
    EXPECT_EQ(adView.Frame().width, 320.0);
    EXPECT_EQ(adView.Frame().height, 480.0);
    // One at a time: a second presentation does nothing.
    NotedController other("other", notes);
    notes.clear();
    engine.PresentViewController(&other);
    EXPECT_TRUE(notes.empty());

    // Dismissal is asked of the presenting controller, not of the presented one.
    engine.DismissViewController();
    EXPECT_EQ(notes, (std::vector<std::string>{"ad will disappear", "engine will appear", "ad did disappear", "engine did appear"}));
    EXPECT_EQ(adView.Superview(), nullptr);
    EXPECT_EQ(engine.PresentedViewController(), nullptr);
    EXPECT_EQ(ad.PresentingViewController(), nullptr);

    // A presented controller that goes away ends its presentation.
    {
        NotedController brief("brief", notes);
        brief.SetView(&adView);
        // The scope ends while brief is still presented. Its destruction must clear the link in
        // engine and take adView, which lives on, out of the parent.
        engine.PresentViewController(&brief);
    }
    EXPECT_EQ(engine.PresentedViewController(), nullptr);
    EXPECT_EQ(adView.Superview(), nullptr);
}
