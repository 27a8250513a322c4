// The splash picture on the window model: the GIF block walk and the frame GIFs it builds,
// loading, the animation's waits, listeners and sound, and the splash dialog. The decoder
// here only reads a picture's size (pixels are the Qt tests' business); the GIFs come from
// tests/fixtures/splash_ref.py.
#include "pictureexdlg.h"
#include "pictureextesting.h"
#include "splash_ref.inc"
#include "winmodel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <thread>

namespace
{
// A decoder of sizes: GIF by its screen, PNG by its header, each a grey picture.
bool SizeDecoder(std::string_view bytes, SPicture& picture)
{
    // A plain char may be signed. Without the cast a byte from 0x80 up would turn negative and
    // spoil the shifts and ors below.
    auto const u8 = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 10 && bytes.substr(0, 3) == "GIF")
    {
        // GIF stores its sizes low byte first: 0x14 0x00 gives 20. The check for 10 bytes covers
        // index 9, the last one read here.
        picture.m_iWidth = u8(6) | u8(7) << 8;
        picture.m_iHeight = u8(8) | u8(9) << 8;
    }
    else if (bytes.size() >= 24 && bytes.substr(1, 3) == "PNG")
    {
        // PNG keeps width and height as four bytes each, high byte first, at 16 and 20. Only the
        // low two of each are read, which is enough up to 65535.
        picture.m_iWidth = u8(18) << 8 | u8(19);
        picture.m_iHeight = u8(22) << 8 | u8(23);
    }
    else
        return false;
    // One opaque grey pixel for each place. The cast comes before the product so that the
    // multiplication is not done in int. The test of single pictures looks for this grey on the
    // canvas.
    picture.m_pixels.assign(static_cast<std::size_t>(picture.m_iWidth) * picture.m_iHeight,
                            0xFF808080u);
    return true;
}

// The GIF with another logical screen size.
std::string WithScreen(std::string s, int iWidth, int iHeight)
{
    // The size goes in low byte first, so 4097 becomes 0x01 0x10. The string is a copy, and the
    // shared GIF stays as it was.
    s[6] = static_cast<char>(iWidth & 0xFF);
    s[7] = static_cast<char>(iWidth >> 8);
    s[8] = static_cast<char>(iHeight & 0xFF);
    s[9] = static_cast<char>(iHeight >> 8);
    return s;
}

// Gives each test a window model with the size decoder and a folder for the splash files. The
// sound player belongs to CPictureEx as a whole and not to one picture, so the destructor clears
// it for the next test.
class PictureEx : public testing::Test
{
protected:
    PictureEx()
    {
        SWinDriver driver;
        driver.m_fnDecodePicture = &SizeDecoder;
        m_model.SetDriver(driver);
    }
    ~PictureEx() override { CPictureEx::SetSoundPlayer({}); }

    // A stand-in player that writes its arguments beside itself and plays for a minute.
    std::string WritePlayer()
    {
        // The script writes to its own path plus ".args", which PlayerArgs() reads. With exec the
        // sleep takes over the shell's process, so the id the picture holds is that of the sleep,
        // and killing it leaves no child behind.
        std::string const sPath = (m_dir.Path() / "player.sh").string();
        m_dir.Write("player.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\nexec sleep 60\n");
        ::chmod(sPath.c_str(), 0755);
        return sPath;
    }
    std::string PlayerArgs()
    {
        // A missing file gives an empty string, which the tests also use as the sign that no
        // player ran.
        std::ifstream is(m_dir.Path() / "player.sh.args");
        return std::string((std::istreambuf_iterator<char>(is)), std::istreambuf_iterator<char>());
    }
    // Bounded: the stand-in needs a moment to start.
    bool WaitForPlayerArgs()
    {
        // At most 2000 waits of 5 ms, ten seconds. The shell creates the file before printf fills
        // it, so a line break is awaited and not just the file.
        for (int i = 0; i < 2000; ++i)
        {
            if (PlayerArgs().find('\n') != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    CWinModel m_model;
    CSplashDir m_dir;
};

TEST_F(PictureEx, TheWalkFindsEachFramesPlaceDelayAndDisposal)
{
    struct SCase
    {
        char const* m_pszName;
        // A reference, so the GIF must outlive the table; the strings used here do.
        std::string const& m_sGif;
        std::vector<SSplashFrameRef> m_frames;
    };
    // The cut GIF still holds the first two frames of the animated one whole, so these are what
    // the walk must keep.
    std::vector<SSplashFrameRef> const firstTwo(s_animatedFrames.begin(),
                                                s_animatedFrames.begin() + 2);
    SCase const cases[] = {
        {"three frames behind extensions and a comment", s_sAnimatedGif, s_animatedFrames},
        {"no control block; plain text; an unknown block ends it", s_sWalkGif, s_walkFrames},
        {"a frame that does not fit ends it", s_sCutGif, firstTwo},
        {"one frame", s_sOneFrameGif, {{0, 0, 8, 6, 0xFFFFFFFFu, 0}}},
        {"no image descriptor", s_sNoImageGif, {}},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        SGifLayout layout;
        // A GIF without an image still parses and gives an empty frame list. It is refused later,
        // when a picture is loaded from it.
        ASSERT_TRUE(ParseGifLayout(c.m_sGif, layout));
        ASSERT_EQ(layout.m_frames.size(), c.m_frames.size());
        for (std::size_t i = 0; i < c.m_frames.size(); ++i)
        {
            SGifFrameSpan const& f = layout.m_frames[i];
            SSplashFrameRef const& r = c.m_frames[i];
            EXPECT_EQ(f.m_iLeft, r.m_iLeft) << i;
            EXPECT_EQ(f.m_iTop, r.m_iTop) << i;
            EXPECT_EQ(f.m_iWidth, r.m_iWidth) << i;
            EXPECT_EQ(f.m_iHeight, r.m_iHeight) << i;
            EXPECT_EQ(f.m_uDelay, r.m_uDelay) << i;
            EXPECT_EQ(f.m_iDisposal, r.m_iDisposal) << i;
        }
    }
    SGifLayout layout;
    EXPECT_FALSE(ParseGifLayout(s_sStillPngGif, layout));
    // Twenty bytes hold the 13 of the signature and screen descriptor and only 7 of the table.
    EXPECT_FALSE(ParseGifLayout(s_sAnimatedGif.substr(0, 20), layout)); // colour table cut
}

TEST_F(PictureEx, EachFrameBecomesAGifOfItsOwnAtItsOwnSize)
{
    SGifLayout layout;
    ASSERT_TRUE(ParseGifLayout(s_sAnimatedGif, layout));
    for (std::size_t i = 0; i < layout.m_frames.size(); ++i)
    {
        SCOPED_TRACE(i);
        std::string const sFrame = BuildFrameGif(s_sAnimatedGif, layout, layout.m_frames[i]);
        EXPECT_EQ(sFrame.substr(0, 6), "GIF89a");
        // Bytes 6 to 9 hold the screen size, which changes to that of the frame. The comparison
        // therefore starts at 10 and runs to the end of the header.
        EXPECT_EQ(sFrame.substr(10, layout.m_uHeaderEnd - 10),
                  s_sAnimatedGif.substr(10, layout.m_uHeaderEnd - 10)); // the colour table
        EXPECT_EQ(sFrame.back(), ';');
        SGifLayout one;
        // The built GIF is read back with the same walk. It must hold one frame at 0, 0 that fills
        // its screen, while the delay and the disposal stay those of the source frame.
        ASSERT_TRUE(ParseGifLayout(sFrame, one));
        ASSERT_EQ(one.m_frames.size(), 1u);
        SSplashFrameRef const& r = s_animatedFrames[i];
        EXPECT_EQ(one.m_iWidth, r.m_iWidth);
        EXPECT_EQ(one.m_iHeight, r.m_iHeight);
        EXPECT_EQ(one.m_frames[0].m_iLeft, 0);
        EXPECT_EQ(one.m_frames[0].m_iTop, 0);
        EXPECT_EQ(one.m_frames[0].m_iWidth, r.m_iWidth);
        EXPECT_EQ(one.m_frames[0].m_uDelay, r.m_uDelay);
        EXPECT_EQ(one.m_frames[0].m_iDisposal, r.m_iDisposal);
    }
}

TEST_F(PictureEx, WhatCannotBeShownIsRefused)
{
    struct SCase
    {
        char const* m_pszName;
        std::string m_sBytes;
    };
    // SizeDecoder would accept every GIF here, since it looks at ten bytes only, so these refusals
    // come from the picture's own checks. The second case has 12 bytes, one short of the signature
    // and screen descriptor.
    SCase const cases[] = {
        {"GIF without an image descriptor", s_sNoImageGif},
        {"GIF whose screen does not fit", s_sAnimatedGif.substr(0, 12)},
        {"an animation on a screen of 0 x 16", WithScreen(s_sAnimatedGif, 0, 16)},
        {"an animation on a screen wider than 4096", WithScreen(s_sAnimatedGif, 4097, 16)},
        {"no picture at all", "not a picture"},
        {"nothing", ""},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        CPictureEx picture(m_dir.Folder());
        EXPECT_FALSE(picture.LoadFromMemory(c.m_sBytes.data(), c.m_sBytes.size()));
        EXPECT_FALSE(picture.IsLoaded());
        // False alone does not tell a refusal from an animation, which also answers false; here it
        // goes with an empty canvas and IsLoaded() being false.
        EXPECT_FALSE(picture.Start());
        EXPECT_TRUE(picture.GetCanvas().IsEmpty());
    }
    CPictureEx picture(m_dir.Folder());
    EXPECT_FALSE(picture.Load(m_dir.Folder() + CStr(L"missing.gif")));
    // Without a decoder nothing decodes, not even a good GIF.
    m_model.SetDriver(SWinDriver{});
    EXPECT_FALSE(picture.LoadFromMemory(s_sAnimatedGif.data(), s_sAnimatedGif.size()));
}

TEST_F(PictureEx, AnAnimationWaitsEachFramesDelayOnceAndTellsItsListenersOnce)
{
    CPictureEx picture(m_dir.Folder());
    // The picture owns the waiter after SetWaiter(); the raw pointer is kept to read the noted
    // waits and is good only while the picture lives. Built with false, the waiter needs no
    // Release().
    auto* pWaiter = new CTestWaiter(false);
    picture.SetWaiter(std::unique_ptr<CPictureEx::IWaiter>(pWaiter));
    CDoneListener first, second;
    ASSERT_TRUE(picture.LoadFromMemory(s_sAnimatedGif.data(), s_sAnimatedGif.size()));
    picture.AddNotify(&first);
    picture.AddNotify(&second);
    EXPECT_EQ(picture.GetWidth(), 20);
    EXPECT_EQ(picture.GetHeight(), 16);
    ASSERT_EQ(picture.GetFrames().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        CPictureEx::SFrame const& f = picture.GetFrames()[i];
        SSplashFrameRef const& r = s_animatedFrames[i];
        EXPECT_EQ(f.m_iLeft, r.m_iLeft);
        EXPECT_EQ(f.m_iTop, r.m_iTop);
        EXPECT_EQ(f.m_iWidth, r.m_iWidth);
        EXPECT_EQ(f.m_iHeight, r.m_iHeight);
        EXPECT_EQ(f.m_uDelay, r.m_uDelay);
        EXPECT_EQ(f.m_iDisposal, r.m_iDisposal);
        EXPECT_EQ(f.m_picture.m_iWidth, r.m_iWidth) << "decoded at the frame's size";
    }
    // Before Start() no frame has been drawn, and the canvas shows the menu colour.
    EXPECT_EQ(picture.GetCanvas().GetPixel(0, 0), s_crMenu);

    EXPECT_FALSE(picture.Start()) << "an animation answers false";
    // Both listeners are awaited before Stop(), because a worker that is stopped early tells
    // nobody.
    ASSERT_TRUE(first.WaitDone());
    ASSERT_TRUE(second.WaitDone());
    picture.Stop();
    // One wait for each frame, in order. A second round of the animation would add to this list.
    EXPECT_EQ(pWaiter->Waits(), (std::vector<std::uint64_t>{100, 50, 2000}));
    EXPECT_EQ(first.Calls(), 1);
    EXPECT_EQ(second.Calls(), 1);
    EXPECT_FALSE(picture.IsRunning());
    picture.NotifyAll(); // the list was emptied
    EXPECT_EQ(first.Calls(), 1);
    // The second Start() must not bring up a worker again. The number of waits, still three below,
    // shows that none ran.
    EXPECT_FALSE(picture.Start()) << "it plays once";
    EXPECT_FALSE(picture.IsRunning());
    picture.Stop();
    EXPECT_EQ(first.Calls(), 1);
    EXPECT_EQ(pWaiter->Waits().size(), 3u);
}

TEST_F(PictureEx, StopWakesTheWorkerAtOnceAndNobodyIsTold)
{
    CPictureEx picture(m_dir.Folder());
    // Built with true, the waiter holds each wait until Release() or a stop, so the test decides
    // which frame the worker is in.
    auto* pWaiter = new CTestWaiter(true);
    picture.SetWaiter(std::unique_ptr<CPictureEx::IWaiter>(pWaiter));
    CDoneListener listener;
    ASSERT_TRUE(picture.LoadFromMemory(s_sAnimatedGif.data(), s_sAnimatedGif.size()));
    picture.AddNotify(&listener);
    picture.Start();
    ASSERT_TRUE(pWaiter->WaitForWaits(1));
    pWaiter->Release(); // the first frame's wait is let go, the second one is held
    ASSERT_TRUE(pWaiter->WaitForWaits(2));
    picture.Stop(); // returns only once the worker has ended
    EXPECT_FALSE(picture.IsRunning());
    EXPECT_EQ(listener.Calls(), 0);
    // The third delay of 2000 is missing: the worker ended in the second wait and did not go on to
    // the next frame.
    EXPECT_EQ(pWaiter->Waits(), (std::vector<std::uint64_t>{100, 50}));
    picture.UnLoad();
    EXPECT_FALSE(picture.IsLoaded());
    EXPECT_TRUE(picture.GetFrames().empty());
    EXPECT_TRUE(picture.GetCanvas().IsEmpty());
}

TEST_F(PictureEx, TheSoundPlaysWithTheAnimationAndIsStoppedAtItsEnd)
{
    m_dir.WriteSplash(s_sAnimatedGif);
    // The first entry is the program and the rest are its options. The sound file is added as the
    // last argument, hence "-q" and then the path in the check below.
    CPictureEx::SetSoundPlayer({WritePlayer(), "-q"});
    CPictureEx picture(m_dir.Folder());
    auto* pWaiter = new CTestWaiter(true);
    picture.SetWaiter(std::unique_ptr<CPictureEx::IWaiter>(pWaiter));
    CDoneListener listener;
    ASSERT_TRUE(picture.Load(picture.GetPictureFile().GetPath()));
    picture.AddNotify(&listener);
    picture.Start();
    ASSERT_TRUE(pWaiter->WaitForWaits(1));
    // The id is read while the first frame is held, because it goes back to 0 once the sound is
    // stopped.
    pid_t const pid = picture.GetSoundProcess();
    ASSERT_GT(pid, 0);
    // The player must have written its arguments before the frames are released, since the end of
    // the animation kills it.
    ASSERT_TRUE(WaitForPlayerArgs());
    EXPECT_EQ(PlayerArgs(), "-q\n" + (m_dir.Path() / "splash.wav").string() + "\n");
    for (int i = 0; i < 3; ++i)
        pWaiter->Release();
    ASSERT_TRUE(listener.WaitDone());
    picture.Stop();
    EXPECT_EQ(picture.GetSoundProcess(), 0);
    // Signal 0 only asks whether the process exists. One that was killed but not yet waited for
    // would still answer 0, so -1 means it was reaped too.
    EXPECT_EQ(::kill(pid, 0), -1) << "killed and reaped";

    // Destroyed in the middle of the animation: the worker and the sound go with it.
    std::filesystem::remove(m_dir.Path() / "player.sh.args");
    // Declared outside the block so that the id is still known after the picture is gone.
    pid_t pidSecond = 0;
    {
        // Nobody calls Release() on this waiter, so the destructor itself has to wake the worker
        // and end the player.
        CPictureEx second(m_dir.Folder());
        auto* pHeld = new CTestWaiter(true);
        second.SetWaiter(std::unique_ptr<CPictureEx::IWaiter>(pHeld));
        ASSERT_TRUE(second.Load(second.GetPictureFile().GetPath()));
        second.Start();
        ASSERT_TRUE(pHeld->WaitForWaits(1));
        pidSecond = second.GetSoundProcess();
        ASSERT_GT(pidSecond, 0);
        ASSERT_TRUE(WaitForPlayerArgs());
    }
    EXPECT_EQ(::kill(pidSecond, 0), -1);
}

TEST_F(PictureEx, OneFrameIsDrawnAtOnceWithoutSoundOrNotification)
{
    // This also puts the sound file in the folder, and the loop replaces only "splash.gif". The
    // silence is thus due to the single frame and not to a missing sound.
    m_dir.WriteSplash(s_sOneFrameGif);
    CPictureEx::SetSoundPlayer({WritePlayer()});
    struct SCase
    {
        char const* m_pszName;
        std::string const& m_sBytes;
        int m_iWidth, m_iHeight;
    };
    // The second case shows that the content decides and not the file's name.
    SCase const cases[] = {{"a GIF of one frame", s_sOneFrameGif, 8, 6},
                           {"a PNG named splash.gif", s_sStillPngGif, 10, 7}};
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        m_dir.Write("splash.gif", c.m_sBytes);
        CPictureEx picture(m_dir.Folder());
        auto* pWaiter = new CTestWaiter(false);
        picture.SetWaiter(std::unique_ptr<CPictureEx::IWaiter>(pWaiter));
        CDoneListener listener;
        ASSERT_TRUE(picture.Load(picture.GetPictureFile().GetPath()));
        picture.AddNotify(&listener);
        EXPECT_EQ(picture.GetWidth(), c.m_iWidth);
        EXPECT_EQ(picture.GetHeight(), c.m_iHeight);
        // A single picture keeps no frame list; it is drawn by Start() itself, which then answers
        // true and starts no worker.
        EXPECT_TRUE(picture.GetFrames().empty());
        EXPECT_TRUE(picture.Start());
        EXPECT_EQ(picture.GetCanvas().GetPixel(0, 0), MakeRgb(0x80, 0x80, 0x80));
        EXPECT_FALSE(picture.IsRunning());
        EXPECT_EQ(picture.GetSoundProcess(), 0);
        picture.Stop();
        EXPECT_EQ(listener.Calls(), 0);
        EXPECT_TRUE(pWaiter->Waits().empty());
    }
    EXPECT_EQ(PlayerArgs(), "");
}

// The modal loop's input: posts of the worker thread, waited for (bounded), after the steps.
class CWorkerPostInput : public IInputSource
{
public:
    explicit CWorkerPostInput(CWinModel& model) : m_model(model) {}
    CScriptedInput m_script;

    bool NextInput(SInputEvent& input) override
    {
        // The scripted steps go first; only when they are used up does the loop wait for the
        // worker.
        if (m_script.Remaining() > 0)
            return m_script.NextInput(input);
        // At most 4000 waits of 5 ms, twenty seconds, so a worker that never posts cannot hang the
        // test.
        for (int i = 0; i < 4000 && !m_model.HasThreadPosts(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A call without a function does nothing itself, but gives the loop another turn in which
        // to take the post. Without a post the answer is false and the input ends.
        input = SInputEvent{};
        input.m_eKind = SInputEvent::eCall;
        return m_model.HasThreadPosts();
    }

private:
    CWinModel& m_model;
};

// Adds the input source to the picture fixture, so that RunModal() first runs the scripted steps
// and then lives on the worker's posts.
class SplashDialog : public PictureEx
{
protected:
    SplashDialog() : m_input(m_model) { m_model.SetInputSource(&m_input); }
    CWorkerPostInput m_input;
};

TEST_F(SplashDialog, ShowsTheAnimationAtItsSizeAndClosesAfterItsLastFrame)
{
    m_dir.WriteSplash(s_sAnimatedGif);
    CPictureExDlg dlg(nullptr, m_dir.Folder());
    auto* pWaiter = new CTestWaiter(true);
    // The waiter must be in place before RunModal(), which starts the animation.
    dlg.GetPicture().SetWaiter(std::unique_ptr<CPictureEx::IWaiter>(pWaiter));
    // The rectangles are taken during the modal loop, because the window is gone when RunModal()
    // returns.
    SRect rcDialog, rcPicture;
    m_input.m_script.Call(
        [&]
        {
            // The first frame is held, so the dialog is there.
            ASSERT_TRUE(pWaiter->WaitForWaits(1));
            rcDialog = dlg.GetSafeWnd()->GetRect();
            rcPicture = dlg.GetSafeWnd()->GetDlgItem(CPictureExDlg::ePictureId)->GetRect();
            for (int i = 0; i < 3; ++i)
                pWaiter->Release();
        });
    EXPECT_FALSE(dlg.RunModal()) << "closed, not accepted";
    EXPECT_EQ(rcDialog.Width(), 20);
    EXPECT_EQ(rcDialog.Height(), 16);
    EXPECT_EQ(rcPicture, (SRect{0, 0, 20, 16}));
    // All three waits are there, so the dialog did not close before the last frame had its time.
    EXPECT_EQ(pWaiter->Waits(), (std::vector<std::uint64_t>{100, 50, 2000}));
    EXPECT_FALSE(dlg.GetPicture().IsRunning());
    EXPECT_TRUE(m_model.GetMessageBoxes().empty());
}

TEST_F(SplashDialog, AClickEndsItAndTheWorkerIsStoppedWithTheWindow)
{
    m_dir.WriteSplash(s_sAnimatedGif);
    CPictureExDlg dlg(nullptr, m_dir.Folder());
    auto* pWaiter = new CTestWaiter(true); // the first frame stays until stopped
    dlg.GetPicture().SetWaiter(std::unique_ptr<CPictureEx::IWaiter>(pWaiter));
    // The click comes only after the worker has entered its first wait, so it meets a running
    // animation. The point 5, 5 lies inside the 20 x 16 window.
    m_input.m_script.Call([&] { EXPECT_TRUE(pWaiter->WaitForWaits(1)); }).ClickAt(SPoint{5, 5});
    EXPECT_FALSE(dlg.RunModal());
    EXPECT_FALSE(dlg.GetPicture().IsRunning());
    EXPECT_EQ(pWaiter->Waits(), (std::vector<std::uint64_t>{100}));
}

TEST_F(SplashDialog, ClosesAtOnceWithoutItsFilesOrAPicture)
{
    struct SCase
    {
        char const* m_pszName;
        bool m_fGif, m_fWav;
        std::string const& m_sGif;
    };
    SCase const cases[] = {{"no splash.gif", false, true, s_sAnimatedGif},
                           {"no splash.wav", true, false, s_sAnimatedGif},
                           {"a GIF without an image", true, true, s_sNoImageGif}};
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        // All cases share one folder, so the files of the case before are removed first.
        std::filesystem::remove(m_dir.Path() / "splash.gif");
        std::filesystem::remove(m_dir.Path() / "splash.wav");
        if (c.m_fGif)
            m_dir.Write("splash.gif", c.m_sGif);
        // The last case has its sound file too, which leaves the GIF as the one reason to close.
        if (c.m_fWav)
            m_dir.Write("splash.wav", "RIFF");
        CPictureExDlg dlg(nullptr, m_dir.Folder());
        // No input is scripted here, so the dialog has to close without a click or a post from a
        // worker.
        EXPECT_FALSE(dlg.RunModal());
        EXPECT_FALSE(dlg.GetPicture().IsLoaded());
        EXPECT_TRUE(m_model.GetMessageBoxes().empty());
    }
}
} // namespace
