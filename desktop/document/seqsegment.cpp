#include "seqsegment.h"

#include "subsetfile.h"

#include <algorithm>
#include <cstring>

using namespace NContainer;

CSeqFileSegment::~CSeqFileSegment()
{
    if (m_pFile)
        m_pFile->Detach(this);
}

void CSeqFileSegment::Close(int iCode)
{
    m_Status.SetFailure(iCode);
    if (m_pFile)
        m_pFile->Detach(this);
    m_pFile = nullptr;
}

SResultCode CSeqFileSegment::Read(void* pBuffer, std::uint32_t ulCount, std::uint32_t* pulGot)
{
    if (pulGot)
        *pulGot = 0;
    if (!m_Status.IsOk())
        return m_Status;
    if (!m_pFile || !m_pFile->m_pStream)
    {
        Close(eFileGone);
        return m_Status;
    }
    std::uint32_t const ulLeft = m_ulDataLength > m_ulPosition ? m_ulDataLength - m_ulPosition : 0;
    std::uint32_t const ulWant = std::min(ulCount, ulLeft);
    std::int64_t const iGot =
        ulWant ? m_pFile->m_pStream->ReadSome(m_ulDataStart + m_ulPosition, pBuffer, ulWant) : 0;
    if (iGot < 0)
    {
        Close(eStreamError);
        return m_Status;
    }
    std::uint32_t const ulGot = static_cast<std::uint32_t>(iGot);
    m_ulPosition += ulGot;
    m_ulLastCount = ulGot;
    if (pulGot)
        *pulGot = ulGot;
    if (ulGot == ulCount || (pulGot && ulGot > 0))
        m_Status.Set(SResultCode::eKindOk, 0);
    else
        Close(eEndOfData);
    return m_Status;
}

SResultCode CSeqFileSegment::Write(void const* pBuffer, std::uint32_t ulCount)
{
    if (!m_Status.IsOk() || !m_uwWriter)
    {
        Close(eStreamError);
        return m_Status;
    }
    if (!m_pFile)
    {
        Close(eFileGone);
        return m_Status;
    }
    m_ulLastCount = 0;
    if (ulCount == 0)
        return m_Status;
    // A writer opened again on a full segment would grow it past the limit by every write.
    if (m_ulPosition >= CSubsetFile::eSequentialLimit)
    {
        Close(eSizeLimit);
        return m_Status;
    }
    SResultCode const result = m_pFile->Append(*this, pBuffer, ulCount);
    if (!result.IsOk())
    {
        Close(result.GetCode());
        return m_Status;
    }
    m_ulLastCount = ulCount;
    if (m_ulPosition >= CSubsetFile::eSequentialLimit)
        Close(eSizeLimit);
    return m_Status;
}

CSeqSegmentStreambuff::CSeqSegmentStreambuff(std::shared_ptr<CReadSegment> pSegment,
                                             std::size_t uiBufferSize)
    : m_pReader(std::move(pSegment)), m_Buffer(std::max<std::size_t>(uiBufferSize, eMinBuffer))
{
    setg(m_Buffer.data(), m_Buffer.data(), m_Buffer.data());
}

CSeqSegmentStreambuff::CSeqSegmentStreambuff(std::shared_ptr<CWriteSegment> pSegment,
                                             std::size_t uiBufferSize)
    : m_pWriter(std::move(pSegment)), m_Buffer(std::max<std::size_t>(uiBufferSize, eMinBuffer))
{
    setp(m_Buffer.data(), m_Buffer.data() + m_Buffer.size());
}

CSeqSegmentStreambuff::~CSeqSegmentStreambuff()
{
    if (m_pWriter)
        FlushBuffer();
}

CSeqSegmentStreambuff::int_type CSeqSegmentStreambuff::underflow()
{
    if (!m_pReader)
        return traits_type::eof();
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    m_ulConsumed += static_cast<std::uint64_t>(egptr() - eback());
    std::uint32_t ulGot = 0;
    SResultCode const r =
        m_pReader->Read(m_Buffer.data(), static_cast<std::uint32_t>(m_Buffer.size()), &ulGot);
    if (!r.IsOk() || ulGot == 0)
    {
        setg(m_Buffer.data(), m_Buffer.data(), m_Buffer.data());
        return traits_type::eof();
    }
    setg(m_Buffer.data(), m_Buffer.data(), m_Buffer.data() + ulGot);
    return traits_type::to_int_type(*gptr());
}

bool CSeqSegmentStreambuff::FlushBuffer()
{
    std::size_t const n = static_cast<std::size_t>(pptr() - pbase());
    if (n == 0)
        return m_pWriter && m_pWriter->IsOk();
    SResultCode const r = m_pWriter->Write(m_Buffer.data(), static_cast<std::uint32_t>(n));
    setp(m_Buffer.data(), m_Buffer.data() + m_Buffer.size());
    // A write that crossed the size limit still wrote its bytes; one refused by a full
    // segment wrote none.
    if (r.IsOk() || (r.GetCode() == CSeqFileSegment::eSizeLimit && m_pWriter->GetLastCount() == n))
        m_ulFlushed += n;
    return r.IsOk();
}

CSeqSegmentStreambuff::int_type CSeqSegmentStreambuff::overflow(int_type c)
{
    if (!m_pWriter || !FlushBuffer())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof()))
    {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int CSeqSegmentStreambuff::sync()
{
    if (!m_pWriter)
        return 0;
    return FlushBuffer() ? 0 : -1;
}

CSeqSegmentStreambuff::pos_type CSeqSegmentStreambuff::seekoff(off_type off,
                                                               std::ios_base::seekdir dir,
                                                               std::ios_base::openmode /*which*/)
{
    if (off != 0 || dir != std::ios_base::cur)
        return pos_type(0);
    if (m_pWriter)
        return pos_type(
            static_cast<off_type>(m_ulFlushed + static_cast<std::uint64_t>(pptr() - pbase())));
    return pos_type(static_cast<off_type>(gptr() - eback()));
}

CSeqSegmentStreambuff::pos_type CSeqSegmentStreambuff::seekpos(pos_type /*pos*/,
                                                               std::ios_base::openmode /*which*/)
{
    return pos_type(0);
}
