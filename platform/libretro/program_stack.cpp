/*
 * Runs a function on a stack of its own, so that it can stop in the middle and go on later.
 * resume() switches from the caller to that stack, and yield(), called by the function, switches
 * back; each saves the place the other returns to. The first resume() prepares the context, and
 * when the function returns, `uc_link` leads back into the last resume().
 */
#include "platform/libretro/program_stack.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define HUX_ASAN_FIBERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HUX_ASAN_FIBERS 1
#endif
#endif
#ifdef HUX_ASAN_FIBERS
#include <sanitizer/common_interface_defs.h>
#endif

namespace hux {

struct ProgramStack::Impl {
  std::function<void()> body;
  void* memory = nullptr;
  std::size_t mapped = 0;
  std::size_t guard = 0;
  ucontext_t caller{};
  ucontext_t own{};
  bool started = false;
  bool finished = false;
  bool inside = false;
#ifdef HUX_ASAN_FIBERS
  // The address sanitizer must be told of every switch, or it takes the other stack's frames
  // for overflows.
  void* fakeStack = nullptr;
  const void* callerBottom = nullptr;
  std::size_t callerSize = 0;
#endif

  // The guard page lies at the low end, because the stack grows downwards.
  char* stackBottom() const {
    return static_cast<char*>(memory) + guard;
  }
  std::size_t stackSize() const {
    return mapped - guard;
  }

  // makecontext passes int arguments, so the pointer arrives as two 32-bit halves.
  static void entry(unsigned high, unsigned low) {
    auto* self = reinterpret_cast<Impl*>((static_cast<std::uintptr_t>(high) << 32) |
                                         static_cast<std::uintptr_t>(low));
#ifdef HUX_ASAN_FIBERS
    __sanitizer_finish_switch_fiber(nullptr, &self->callerBottom, &self->callerSize);
#endif
    self->body();
    self->finished = true;
    self->inside = false;
#ifdef HUX_ASAN_FIBERS
    // This stack is done with: nothing of it is to be kept.
    __sanitizer_start_switch_fiber(nullptr, self->callerBottom, self->callerSize);
#endif
    // Returning switches to `caller` through uc_link.
  }
};

ProgramStack::ProgramStack(std::function<void()> body, std::size_t bytes)
    : impl_(std::make_unique<Impl>()) {
  impl_->body = std::move(body);
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  impl_->guard = page;
  // Rounds up to whole pages and adds the guard: with 4096-byte pages, 10,000 bytes become 12,288
  // + 4096 = 16,384.
  impl_->mapped = (bytes + page - 1) / page * page + page;
  void* m =
      mmap(nullptr, impl_->mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  impl_->memory = m;
  // A stack that overflows meets an unmapped page and stops the program there, instead of
  // writing over whatever lies below it.
  mprotect(m, page, PROT_NONE);
}

ProgramStack::~ProgramStack() {
  // Only frees the memory: a function still suspended is not unwound, so objects on its stack are
  // not destroyed.
  if (impl_->memory) munmap(impl_->memory, impl_->mapped);
}

bool ProgramStack::started() const {
  return impl_->started;
}

bool ProgramStack::finished() const {
  return impl_->finished;
}

bool ProgramStack::resume() {
  Impl& s = *impl_;
  // No switch when the function has ended or is itself the caller.
  if (s.finished || s.inside) return !s.finished;
  if (!s.started) {
    s.started = true;
    // makecontext needs a context that getcontext has filled in.
    getcontext(&s.own);
    s.own.uc_stack.ss_sp = s.stackBottom();
    s.own.uc_stack.ss_size = s.stackSize();
    s.own.uc_link = &s.caller;
    const auto self = reinterpret_cast<std::uintptr_t>(&s);
    makecontext(&s.own, reinterpret_cast<void (*)()>(&Impl::entry), 2,
                static_cast<unsigned>(self >> 32), static_cast<unsigned>(self & 0xFFFFFFFFu));
  }
  s.inside = true;
#ifdef HUX_ASAN_FIBERS
  void* fake = nullptr;
  __sanitizer_start_switch_fiber(&fake, s.stackBottom(), s.stackSize());
#endif
  swapcontext(&s.caller, &s.own);
#ifdef HUX_ASAN_FIBERS
  __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
  // Reached after a yield (true) or the function's end (false).
  return !s.finished;
}

void ProgramStack::yield() {
  Impl& s = *impl_;
  if (!s.inside) return;
  s.inside = false;
#ifdef HUX_ASAN_FIBERS
  __sanitizer_start_switch_fiber(&s.fakeStack, s.callerBottom, s.callerSize);
#endif
  swapcontext(&s.own, &s.caller);
#ifdef HUX_ASAN_FIBERS
  __sanitizer_finish_switch_fiber(s.fakeStack, &s.callerBottom, &s.callerSize);
#endif
}

}  // namespace hux
