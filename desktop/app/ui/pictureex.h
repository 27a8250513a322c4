// CPictureEx: the splash's picture control. It loads "splash.gif" (or any picture the
// window layer's decoder reads under that name), splits an animated GIF into its frames,
// decoded once at load, and plays them once on a worker thread of its own with each frame's
// delay and disposal method, with the sound "splash.wav" from the same folder; listeners
// (CNotify) hear when the last frame has been shown.
//
// The worker touches only the canvas (under the canvas lock), its own flags, the sound
// process and CWinModel::PostFromThread; everything else runs on the model's thread. The
// frames and the canvas are released only after the worker has ended. The object hooks the
// picture control it is bound to and does not own it.
#pragma once

#include "cstr.h"
#include "filespec.h"
#include "winpicture.h"
#include "winsubclass.h"

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Where the blocks of a GIF lie: the logical screen and, for each frame, its own blocks
// (its graphic control extension, any blocks between, and its image descriptor or plain-text
// extension with their data).
struct SGifFrameSpan
{
    std::size_t m_uBegin = 0;
    std::size_t m_uEnd = 0;
    std::size_t m_uDescriptor = 0; // the image descriptor; 0 for a plain-text frame
    int m_iLeft = 0;
    int m_iTop = 0;
    int m_iWidth = 0;
    int m_iHeight = 0;
    std::uint32_t m_uDelay = 0xFFFFFFFFu; // hundredths of a second; without a control block: ever
    int m_iDisposal = 0;
};

struct SGifLayout
{
    int m_iWidth = 0;
    int m_iHeight = 0;
    std::size_t m_uHeaderEnd = 0; // after the global colour table
    std::vector<SGifFrameSpan> m_frames;
};

// The frames of a GIF by its block structure; the walk ends at the trailer, at a block of
// unknown kind and at a block that does not fit. False when the data is no GIF or the
// screen and its colour table do not fit.
bool ParseGifLayout(std::string_view data, SGifLayout& layout);
// One frame as a GIF of its own: the screen (sized to the frame) and global colour table,
// the frame's blocks (its image placed at 0, 0) and the trailer.
std::string BuildFrameGif(std::string_view data, SGifLayout const& layout,
                          SGifFrameSpan const& frame);

class CPictureEx : public CSubclassWnd
{
public:
    // Told once, on the worker thread, when the animation has ended.
    class CNotify
    {
    public:
        virtual void PictureDone() = 0;

    protected:
        ~CNotify() = default;
    };

    // The stop event the worker waits on between frames. Tests give one that records the
    // waits and answers at once, so that nothing really waits.
    class IWaiter
    {
    public:
        virtual ~IWaiter() = default;
        // Up to uMs or until signalled; true when signalled.
        virtual bool Wait(std::uint64_t uMs) = 0;
        virtual void Signal() = 0;
        virtual void Reset() = 0;
    };

    struct SFrame
    {
        SPicture m_picture;
        int m_iWidth = 0;
        int m_iHeight = 0;
        int m_iLeft = 0;
        int m_iTop = 0;
        std::uint32_t m_uDelay = 0;
        int m_iDisposal = 0;
    };

    enum : unsigned int
    {
        // Posted by the worker to the control: a frame was drawn, paint again.
        eFrameDrawnMsg = eWmApp + 0x133,
        // A larger picture is refused rather than given a canvas of gigabytes.
        eMaxSide = 4096
    };

    // The file is the folder with the name "splash".
    explicit CPictureEx(CStr const& sFolder);
    ~CPictureEx() override;

    bool Load(CStr const& sFileName);
    bool LoadFromMemory(void const* pData, std::size_t uSize);
    // False when nothing is loaded and for an animation, which starts the worker; a single
    // picture is drawn at once (true).
    bool Start();
    // Ends the worker and waits until it has ended.
    void Stop();
    void UnLoad();
    void AddNotify(CNotify* pListener);
    void NotifyAll();

    int GetWidth() const { return m_iWidth; }
    int GetHeight() const { return m_iHeight; }
    CFileSpec const& GetFile() const { return m_File; }
    CFileSpec GetPictureFile() const;
    CFileSpec GetSoundFile() const;
    bool IsLoaded() const { return m_fLoaded; }
    bool IsRunning() const { return m_fRunning; }
    // Frames (or the single picture) drawn into the canvas so far; any thread may ask.
    std::size_t GetFramesDrawn() const { return m_uDrawn; }
    std::vector<SFrame> const& GetFrames() const { return m_frames; }
    // A copy taken under the canvas lock.
    CCanvas GetCanvas() const;

    // Before Start; null: the stop event of its own.
    void SetWaiter(std::unique_ptr<IWaiter> pWaiter);

    // The program that plays the sound, with its leading arguments; the sound file's path is
    // added last. Empty: no sound. A setting of the installation, for the whole process.
    static void SetSoundPlayer(std::vector<std::string> const& player);
    static std::vector<std::string> GetSoundPlayer();
    // The running player, or 0.
    pid_t GetSoundProcess() const;

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    void Animate();
    void ApplyDisposal(SFrame const& frame);
    void FinishLoad(int iWidth, int iHeight);
    void PlaySound();
    void StopSound();
    void PostFromWorker(unsigned int uMsg);

    CFileSpec m_File;
    int m_iWidth = 0;
    int m_iHeight = 0;
    SPicture m_single;
    bool m_fSingle = false;
    std::vector<SFrame> m_frames;
    std::size_t m_uCurrent = 0;
    mutable std::mutex m_canvasMutex; // the canvas and the saved area
    CCanvas m_canvas;
    CCanvas m_saved;
    SPoint m_ptSaved;
    TColorRef m_crBackground = 0;
    std::thread m_worker;
    std::atomic<bool> m_fRunning{false};
    std::atomic<bool> m_fStop{false};
    std::atomic<std::size_t> m_uDrawn{0};
    std::unique_ptr<IWaiter> m_pWaiter;
    std::mutex m_notifyMutex;
    std::vector<CNotify*> m_listeners;
    bool m_fLoaded = false;
    // Where the worker's posts go, fixed before it starts.
    CWinModel* m_pPostModel = nullptr;
    TWndHandle m_hPostWnd = 0;
    mutable std::mutex m_soundMutex;
    pid_t m_soundPid = 0;
};
