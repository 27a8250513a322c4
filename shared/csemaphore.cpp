#include "csemaphore.h"

#include <cerrno>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <unistd.h>

namespace
{
union USemArg
{
    int m_iVal;
    semid_ds* m_pBuf;
    unsigned short* m_pArray;
};

void Op(int iId, short sDelta)
{
    sembuf op{};
    op.sem_num = 0;
    op.sem_op = sDelta;
    op.sem_flg = 0; // no undo: the value belongs to all processes, not to one
    while (semop(iId, &op, 1) < 0 && errno == EINTR)
    {
    }
}
} // namespace

CSemaphore::CSemaphore()
{
    m_iCreator = getpid();
    m_iId = semget(IPC_PRIVATE, 1, IPC_CREAT | 0600);
    if (m_iId >= 0)
    {
        USemArg arg{};
        arg.m_iVal = 1;
        semctl(m_iId, 0, SETVAL, arg);
    }
}

CSemaphore::~CSemaphore()
{
    if (m_iId >= 0 && getpid() == m_iCreator)
        semctl(m_iId, 0, IPC_RMID);
}

void CSemaphore::Obtain()
{
    if (m_iId >= 0)
        Op(m_iId, -1);
}

void CSemaphore::Release()
{
    if (m_iId >= 0)
        Op(m_iId, 1);
}
