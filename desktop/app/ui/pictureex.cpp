/*
 * Decodes a picture or an animated GIF and plays it once in a subclassed window, with a sound from
 * a child process if a player is set. Loading cuts a GIF into spans and decodes each as a GIF of
 * its own. Start draws a single picture at once, or starts a worker that draws frame after frame
 * into m_canvas and posts a message for each; WindowProc then paints the canvas. m_canvasMutex
 * guards the canvas, and Stop joins the worker before frames or position are reset. Loading drops
 * the listeners, so they are added after it.
 */
#include "pictureex.h"

#include "windc.h"
#include "winmodel.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>

extern char** environ;

namespace
{
// Low byte first: 0x40 0x01 gives 320. There is no range check, so the caller must know that both
// bytes are there.
std::uint16_t Le16(std::string_view data, std::size_t uAt)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(data[uAt]) |
                                      static_cast<unsigned char>(data[uAt + 1]) << 8);
}

void PutLe16(std::string& s, std::size_t uAt, int iValue)
{
    s[uAt] = static_cast<char>(iValue & 0xFF);
    s[uAt + 1] = static_cast<char>(iValue >> 8 & 0xFF);
}

// Past a run of data sub-blocks and their terminator; false when they do not fit.
bool SkipSubBlocks(std::string_view data, std::size_t& uPos)
{
    for (;;)
    {
        if (uPos >= data.size())
            return false;
        std::size_t const n = static_cast<unsigned char>(data[uPos++]);
        if (n == 0)
            return true;
        // Compared with what is left instead of adding to uPos first, so that the position does
        // not pass the end. The bytes 2, a, b, 0 move it on by four.
        if (n > data.size() - uPos)
            return false;
        uPos += n;
    }
}

// Bit 7 says that there is a table, the low three bits its size: 0x80 gives 2 colours or 6 bytes,
// 0x87 gives 256 colours or 768 bytes.
std::size_t ColourTableBytes(unsigned char uPacked)
{
    return (uPacked & 0x80) ? 3u * (std::size_t(1) << ((uPacked & 7) + 1)) : 0;
}

// The stop event: a manual-reset event on a condition variable.
class CEventWaiter : public CPictureEx::IWaiter
{
public:
    bool Wait(std::uint64_t uMs) override
    {
        // The flag is tested under the lock before sleeping, so a signal given before the wait is
        // not lost, and a spurious wake-up does not end it.
        std::unique_lock<std::mutex> lock(m_mutex);
        // Beyond a few weeks is for ever (a frame without a delay stays until stopped).
        if (uMs > std::uint64_t(1) << 31)
            m_cv.wait(lock, [this] { return m_fSignalled; });
        else
            m_cv.wait_for(lock, std::chrono::milliseconds(uMs), [this] { return m_fSignalled; });
        return m_fSignalled;
    }
    void Signal() override
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        m_fSignalled = true;
        m_cv.notify_all();
    }
    void Reset() override
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        m_fSignalled = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_fSignalled = false;
};

// Guards the player's command line, which all pictures share while their workers may be reading
// it.
std::mutex s_playerMutex;
std::vector<std::string>& Player()
{
    static std::vector<std::string> s_player;
    return s_player;
}
} // namespace

// Notes where each frame's bytes lie without decoding them. False means a bad or cut-off header;
// damage further on ends the walk, and the frames complete by then are kept with a result of true.
bool ParseGifLayout(std::string_view data, SGifLayout& layout)
{
    layout = SGifLayout{};
    if (data.size() < 13 || data.substr(0, 3) != "GIF")
        return false;
    layout.m_iWidth = Le16(data, 6);
    layout.m_iHeight = Le16(data, 8);
    std::size_t const uTable = ColourTableBytes(static_cast<unsigned char>(data[10]));
    if (uTable > data.size() - 13)
        return false;
    layout.m_uHeaderEnd = 13 + uTable;

    std::size_t uPos = layout.m_uHeaderEnd;
    SGifFrameSpan frame;
    bool fOpen = false; // a control block waits for its rendering block
    // uPos moves on after a whole block has been checked, so a cut-off block adds no frame.
    while (uPos < data.size())
    {
        auto const uKind = static_cast<unsigned char>(data[uPos]);
        if (uKind == 0x3B)
            break;
        std::size_t uNext = uPos + 1;
        if (uKind == 0x2C)
        {
            if (data.size() - uPos < 10)
                break;
            std::size_t const uLocal = ColourTableBytes(static_cast<unsigned char>(data[uPos + 9]));
            uNext = uPos + 10;
            if (uLocal > data.size() - uNext)
                break;
            uNext += uLocal + 1; // the LZW minimum code size
            if (uNext > data.size() || !SkipSubBlocks(data, uNext))
                break;
            // With a control block before it, the frame already begins there, and the copied span
            // must include it.
            if (!fOpen)
                frame.m_uBegin = uPos;
            frame.m_uDescriptor = uPos;
            frame.m_iLeft = Le16(data, uPos + 1);
            frame.m_iTop = Le16(data, uPos + 3);
            frame.m_iWidth = Le16(data, uPos + 5);
            frame.m_iHeight = Le16(data, uPos + 7);
            frame.m_uEnd = uNext;
            layout.m_frames.push_back(frame);
            frame = SGifFrameSpan{};
            fOpen = false;
        }
        else if (uKind == 0x21)
        {
            if (data.size() - uPos < 2)
                break;
            auto const uLabel = static_cast<unsigned char>(data[uPos + 1]);
            uNext = uPos + 2;
            if (uLabel != 0xF9 && uLabel != 0x01 && uLabel != 0xFE && uLabel != 0xFF)
                break;
            if (!SkipSubBlocks(data, uNext))
                break;
            if (uLabel == 0xF9)
            {
                // Its one sub-block: packed byte, delay, transparent index.
                if (static_cast<unsigned char>(data[uPos + 2]) < 3)
                    break;
                // A second control block before the image keeps the first one's start but replaces
                // its disposal and delay. Comment and application blocks in between do not close
                // the frame either.
                if (!fOpen)
                    frame.m_uBegin = uPos;
                fOpen = true;
                frame.m_iDisposal = (static_cast<unsigned char>(data[uPos + 3]) >> 2) & 7;
                frame.m_uDelay = Le16(data, uPos + 4);
            }
            else if (uLabel == 0x01)
            {
                // A text block ends a frame as an image does but leaves m_uDescriptor at 0, which
                // BuildFrameGif takes as having no image. A real descriptor lies at 13 or later.
                if (!fOpen)
                    frame.m_uBegin = uPos;
                frame.m_uEnd = uNext;
                layout.m_frames.push_back(frame);
                frame = SGifFrameSpan{};
                fOpen = false;
            }
        }
        else
            break;
        uPos = uNext;
    }
    return true;
}

// Makes a complete one-frame GIF from the shared header, the frame's own blocks and the closing
// ';'. The span must come from a layout of the same data, as its offsets are used unchecked.
std::string BuildFrameGif(std::string_view data, SGifLayout const& layout,
                          SGifFrameSpan const& frame)
{
    std::string s(data.substr(0, layout.m_uHeaderEnd));
    std::size_t const uFrameAt = s.size();
    s.append(data.substr(frame.m_uBegin, frame.m_uEnd - frame.m_uBegin));
    s.push_back(';');
    if (frame.m_uDescriptor != 0)
    {
        // The decoder then gives the frame itself, whatever it does around a smaller image.
        PutLe16(s, 6, frame.m_iWidth);
        PutLe16(s, 8, frame.m_iHeight);
        // Moves the descriptor's offset from the source to the copy. With a header of 781 bytes, a
        // frame at 1000 and its descriptor at 1008, it is 781 + 8 = 789; left and top are then
        // cleared at 790 and 792.
        std::size_t const uAt = uFrameAt + (frame.m_uDescriptor - frame.m_uBegin);
        PutLe16(s, uAt + 1, 0);
        PutLe16(s, uAt + 3, 0);
    }
    return s;
}

CPictureEx::CPictureEx(CStr const& sFolder) : m_pWaiter(std::make_unique<CEventWaiter>())
{
    m_File.SetFolder(sFolder);
    m_File.SetName(CStr(L"splash"));
}

CPictureEx::~CPictureEx()
{
    // The worker first: it may be about to start the player.
    UnLoad();
    StopSound();
}

// The name is always "splash" in the folder given to the constructor; loading another file by name
// does not change it, nor the sound's.
CFileSpec CPictureEx::GetPictureFile() const
{
    CFileSpec file(m_File);
    file.SetExtension(CStr(L"gif"));
    return file;
}

CFileSpec CPictureEx::GetSoundFile() const
{
    CFileSpec file(m_File);
    file.SetExtension(CStr(L"wav"));
    return file;
}

bool CPictureEx::Load(CStr const& sFileName)
{
    std::ifstream is(CFileSpec(sFileName).GetNativePath(), std::ios::binary);
    if (!is)
        return false;
    std::string const sBytes((std::istreambuf_iterator<char>(is)),
                             std::istreambuf_iterator<char>());
    if (is.bad())
        return false;
    return LoadFromMemory(sBytes.data(), sBytes.size());
}

bool CPictureEx::LoadFromMemory(void const* pData, std::size_t uSize)
{
    // Comes before any check, so a failed load also leaves the old picture, its listeners and its
    // sound gone.
    UnLoad();
    if (!pData)
        return false;
    std::string_view const data(static_cast<char const*>(pData), uSize);
    CWinModel* pModel = GetModel() ? GetModel() : CWinModel::Current();
    if (!pModel)
        return false;
    SGifLayout layout;
    bool const fGif = data.substr(0, 3) == "GIF";
    // A GIF with one frame is treated as a still picture and needs no worker. One with a bad
    // header goes on with an empty layout and is refused below.
    if (!fGif || (ParseGifLayout(data, layout) && layout.m_frames.size() == 1))
    {
        if (fGif && layout.m_frames.empty())
            return false;
        if (!pModel->DecodePicture(data, m_single) || m_single.IsEmpty())
        {
            m_single = SPicture{};
            return false;
        }
        if (m_single.m_iWidth > int(eMaxSide) || m_single.m_iHeight > int(eMaxSide))
        {
            m_single = SPicture{};
            return false;
        }
        m_fSingle = true;
        // The decoder gives pixels already: the screen's pixels per inch cancel out.
        FinishLoad(m_single.m_iWidth, m_single.m_iHeight);
        return true;
    }
    if (layout.m_frames.empty() || layout.m_iWidth <= 0 || layout.m_iHeight <= 0 ||
        layout.m_iWidth > int(eMaxSide) || layout.m_iHeight > int(eMaxSide))
        return false;
    for (SGifFrameSpan const& span : layout.m_frames)
    {
        // A frame larger than the screen is never shown whole and could ask for gigabytes.
        if (span.m_iWidth > layout.m_iWidth || span.m_iHeight > layout.m_iHeight)
            continue;
        SFrame frame;
        // A frame that cannot be decoded is left out and the others still play, so m_frames can be
        // shorter than the layout's list.
        if (!pModel->DecodePicture(BuildFrameGif(data, layout, span), frame.m_picture) ||
            frame.m_picture.IsEmpty())
            continue;
        frame.m_iWidth = span.m_iWidth;
        frame.m_iHeight = span.m_iHeight;
        frame.m_iLeft = span.m_iLeft;
        frame.m_iTop = span.m_iTop;
        frame.m_uDelay = span.m_uDelay;
        frame.m_iDisposal = span.m_iDisposal;
        m_frames.push_back(std::move(frame));
    }
    if (m_frames.empty())
        return false;
    FinishLoad(layout.m_iWidth, layout.m_iHeight);
    return true;
}

void CPictureEx::FinishLoad(int iWidth, int iHeight)
{
    m_iWidth = iWidth;
    m_iHeight = iHeight;
    if (CWnd* pWnd = GetSafeWnd())
    {
        // The window keeps its top left corner and takes the picture's size.
        SRect const& rc = pWnd->GetRect();
        pWnd->MoveWindow(SRect{rc.m_left, rc.m_top, rc.m_left + iWidth, rc.m_top + iHeight});
    }
    {
        std::lock_guard<std::mutex> const lock(m_canvasMutex);
        m_canvas = CCanvas(iWidth, iHeight, s_crMenu);
    }
    m_crBackground = s_crButtonFace;
    // Set last: until then WindowProc passes paint messages on and Start does nothing.
    m_fLoaded = true;
}

// True means a still picture was drawn. An animation gives false even when it has just started;
// its end is told through the listeners.
bool CPictureEx::Start()
{
    if (!m_fLoaded)
        return false;
    if (m_fSingle)
    {
        {
            std::lock_guard<std::mutex> const lock(m_canvasMutex);
            if (m_canvas.DrawPicture(SRect{0, 0, m_iWidth, m_iHeight}, m_single))
                ++m_uDrawn;
        }
        if (CWnd* pWnd = GetSafeWnd())
            pWnd->Invalidate();
        return true;
    }
    // Playing, or played to its end: it plays once.
    if (m_worker.joinable() || m_uCurrent >= m_frames.size())
        return false;
    // Set before the thread exists, so the worker can read both without a lock.
    m_pPostModel = GetModel();
    m_hPostWnd = GetSafeHwnd();
    m_fStop = false;
    m_worker = std::thread([this] { Animate(); });
    return false;
}

// The flag is set before the signal, because Animate looks at it as soon as its wait ends. Both
// are cleared after the join; clearing them earlier could let the worker miss the stop. The caller
// must not hold m_canvasMutex, which the worker may need before it can end.
void CPictureEx::Stop()
{
    m_fStop = true;
    m_pWaiter->Signal();
    // Asked from the worker itself (a listener): it ends on its own, and the owner's next
    // Stop, UnLoad or destruction joins it.
    if (m_worker.joinable() && m_worker.get_id() == std::this_thread::get_id())
        return;
    if (m_worker.joinable())
        m_worker.join();
    m_pWaiter->Reset();
    m_fStop = false;
}

void CPictureEx::UnLoad()
{
    Stop();
    StopSound();
    m_single = SPicture{};
    m_fSingle = false;
    m_frames.clear();
    m_uCurrent = 0;
    {
        std::lock_guard<std::mutex> const lock(m_canvasMutex);
        m_canvas = CCanvas();
        m_saved = CCanvas();
    }
    {
        std::lock_guard<std::mutex> const lock(m_notifyMutex);
        m_listeners.clear();
    }
    m_iWidth = 0;
    m_iHeight = 0;
    m_crBackground = 0;
    m_fLoaded = false;
    m_uDrawn = 0;
    m_pPostModel = nullptr;
    m_hPostWnd = 0;
}

void CPictureEx::AddNotify(CNotify* pListener)
{
    std::lock_guard<std::mutex> const lock(m_notifyMutex);
    m_listeners.push_back(pListener);
}

// The list is emptied under the lock and called outside it, so a listener may call AddNotify
// again. Each registration brings one call, made on the worker's thread.
void CPictureEx::NotifyAll()
{
    std::vector<CNotify*> listeners;
    {
        std::lock_guard<std::mutex> const lock(m_notifyMutex);
        listeners.swap(m_listeners);
    }
    for (CNotify* p : listeners)
        p->PictureDone();
}

CCanvas CPictureEx::GetCanvas() const
{
    std::lock_guard<std::mutex> const lock(m_canvasMutex);
    return m_canvas;
}

void CPictureEx::SetWaiter(std::unique_ptr<IWaiter> pWaiter)
{
    // The worker may be waiting on the old object, so it must have ended before that is replaced.
    // A null pointer brings back the default waiter.
    Stop();
    m_pWaiter = pWaiter ? std::move(pWaiter) : std::make_unique<CEventWaiter>();
}

void CPictureEx::SetSoundPlayer(std::vector<std::string> const& player)
{
    std::lock_guard<std::mutex> const lock(s_playerMutex);
    Player() = player;
}

std::vector<std::string> CPictureEx::GetSoundPlayer()
{
    std::lock_guard<std::mutex> const lock(s_playerMutex);
    return Player();
}

pid_t CPictureEx::GetSoundProcess() const
{
    std::lock_guard<std::mutex> const lock(m_soundMutex);
    return m_soundPid;
}

TLResult CPictureEx::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmPaint:
    {
        if (!m_fLoaded || msg.m_wParam == 0)
            return next(msg);
        auto* pDc = reinterpret_cast<IDeviceContext*>(msg.m_wParam);
        // Held for the whole drawing, so that the worker cannot change the canvas halfway through
        // a paint.
        std::lock_guard<std::mutex> const lock(m_canvasMutex);
        pDc->DrawCanvas(SPoint{0, 0}, m_canvas);
        return 1;
    }
    case eFrameDrawnMsg:
        wnd.Invalidate();
        return 0;
    case eWmDestroy:
        // The worker is joined before the message goes on, so no frame is posted to the window
        // after that.
        Stop();
        return next(msg);
    default:
        return CSubclassWnd::WindowProc(wnd, msg, next);
    }
}

void CPictureEx::PostFromWorker(unsigned int uMsg)
{
    if (m_pPostModel && m_hPostWnd)
        m_pPostModel->PostFromThread(m_hPostWnd, uMsg);
}

void CPictureEx::Animate()
{
    m_fRunning = true;
    PlaySound();
    // After a stop, the frame that was showing is still on the canvas. Its disposal is done first,
    // and the loop then draws the same frame again.
    if (m_uCurrent < m_frames.size())
        ApplyDisposal(m_frames[m_uCurrent]);
    bool fEnded = false;
    while (!m_fStop)
    {
        if (m_uCurrent < m_frames.size() && !m_frames[m_uCurrent].m_picture.IsEmpty())
        {
            SFrame const& frame = m_frames[m_uCurrent];
            SRect const rect{frame.m_iLeft, frame.m_iTop, frame.m_iLeft + frame.m_iWidth,
                             frame.m_iTop + frame.m_iHeight};
            bool fDrawn = false;
            {
                std::lock_guard<std::mutex> const lock(m_canvasMutex);
                if (frame.m_iDisposal == 3)
                {
                    // Disposal 3 puts back what was there before the frame, so the area is copied
                    // ahead of drawing. A frame starting left of or above the canvas has its
                    // corner moved to 0.
                    m_saved = m_canvas.CopyArea(rect);
                    m_ptSaved = SPoint{std::max(rect.m_left, 0), std::max(rect.m_top, 0)};
                }
                fDrawn = m_canvas.DrawPicture(rect, frame.m_picture);
            }
            if (fDrawn)
            {
                ++m_uDrawn;
                PostFromWorker(eFrameDrawnMsg);
            }
            if (m_fStop)
                break;
            // Delays are in hundredths of a second: 5 gives 50 ms, while 0 to 4 give 100 ms.
            std::uint64_t const uMs =
                frame.m_uDelay >= 5 ? std::uint64_t(frame.m_uDelay) * 10 : 100;
            m_pWaiter->Wait(uMs);
            if (m_fStop)
                break;
            ApplyDisposal(frame);
        }
        if (m_uCurrent + 1 >= m_frames.size())
        {
            // One past the last frame marks the animation as played, and Start refuses it until
            // the next load.
            m_uCurrent = m_frames.size();
            fEnded = true;
            break;
        }
        ++m_uCurrent;
    }
    // Only a run to the end tells the listeners and stops the sound here; a stopped one skips
    // both.
    if (fEnded)
    {
        StopSound();
        NotifyAll();
    }
    m_fRunning = false;
}

void CPictureEx::ApplyDisposal(SFrame const& frame)
{
    SRect const rect{frame.m_iLeft, frame.m_iTop, frame.m_iLeft + frame.m_iWidth,
                     frame.m_iTop + frame.m_iHeight};
    std::lock_guard<std::mutex> const lock(m_canvasMutex);
    if (frame.m_iDisposal == 2)
        m_canvas.FillRect(rect, m_crBackground);
    else if (frame.m_iDisposal == 3 && !m_saved.IsEmpty())
    {
        m_canvas.PutArea(m_ptSaved, m_saved);
        m_saved = CCanvas();
    }
}

void CPictureEx::PlaySound()
{
    std::vector<std::string> args = GetSoundPlayer();
    CFileSpec const sound = GetSoundFile();
    if (args.empty() || args.front().empty() || !sound.FileExists())
        return;
    args.push_back(sound.GetNativePath());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must be complete before this loop and stay
    // unchanged until the player has been started.
    for (std::string& s : args)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    std::lock_guard<std::mutex> const lock(m_soundMutex);
    pid_t pid = 0;
    // The lock is held until the process id is kept, so StopSound cannot run in between. If the
    // start fails, the animation plays without sound.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0)
        m_soundPid = pid;
}

void CPictureEx::StopSound()
{
    std::lock_guard<std::mutex> const lock(m_soundMutex);
    if (m_soundPid <= 0)
        return;
    kill(m_soundPid, SIGKILL);
    // Waiting collects the killed child, which would otherwise stay as a zombie; a wait broken by
    // a signal is repeated.
    while (waitpid(m_soundPid, nullptr, 0) < 0 && errno == EINTR)
    {
    }
    // With the id cleared, a second call does nothing and cannot hit a later process with the same
    // number.
    m_soundPid = 0;
}
