#pragma once
// While alive, this thread works without CAP_SYS_PTRACE, as a normal user's program does, so
// that a test run as root meets the same refusal to open a guarded process.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class NoPtraceCapability {
public:
    NoPtraceCapability() {
        syscall(SYS_capget, &m_header, m_saved);
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~(1u << CAP_SYS_PTRACE);
        syscall(SYS_capset, &m_header, reduced);
    }
    ~NoPtraceCapability() { syscall(SYS_capset, &m_header, m_saved); }
    NoPtraceCapability(const NoPtraceCapability&) = delete;
    NoPtraceCapability& operator=(const NoPtraceCapability&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
};
