// A sound card for tests on machines without one: an ALSA PCM plugin whose
// hardware position moves with the monotonic clock once the stream is
// started, as a card's does. Like a card it never starts a stream by
// itself below the start threshold, stops with an underrun when the
// position reaches the last frame written, and reports the delay from its
// position. With "dies_after_ms N" in its configuration it behaves as a
// card that was unplugged N ms after opening: every call fails with ENODEV;
// with "stuck 1" its position never moves, as a card that does not play.
//
//   pcm_type.clockcard { lib "/path/to/libclock_sound_card.so" }
//   pcm.!default { type clockcard }
// The plugin headers declare the versioned entry symbol only for shared builds.
#ifndef PIC
#define PIC
#endif
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

struct ClockCard {
  snd_pcm_ioplug_t io{};
  int pipe[2] = {-1, -1};
  Clock::time_point opened;
  Clock::time_point started;
  snd_pcm_uframes_t positionAtStart = 0;
  bool running = false;
  long diesAfterMs = -1;
  bool stuck = false;
};

ClockCard* cardOf(snd_pcm_ioplug_t* io) { return static_cast<ClockCard*>(io->private_data); }

bool unplugged(const ClockCard& card) {
  if (card.diesAfterMs < 0) return false;
  return Clock::now() - card.opened >= std::chrono::milliseconds(card.diesAfterMs);
}

// Frames the card has played since the stream was prepared.
snd_pcm_uframes_t position(const ClockCard& card) {
  if (!card.running || card.stuck) return card.positionAtStart;
  double seconds = std::chrono::duration<double>(Clock::now() - card.started).count();
  return card.positionAtStart + static_cast<snd_pcm_uframes_t>(seconds * card.io.rate);
}

int start(snd_pcm_ioplug_t* io) {
  ClockCard& card = *cardOf(io);
  if (unplugged(card)) return -ENODEV;
  card.positionAtStart = io->hw_ptr;
  card.started = Clock::now();
  card.running = true;
  return 0;
}

int stop(snd_pcm_ioplug_t* io) {
  cardOf(io)->running = false;
  return 0;
}

int prepare(snd_pcm_ioplug_t* io) {
  ClockCard& card = *cardOf(io);
  card.running = false;
  card.positionAtStart = 0;
  return unplugged(card) ? -ENODEV : 0;
}

snd_pcm_sframes_t pointer(snd_pcm_ioplug_t* io) {
  ClockCard& card = *cardOf(io);
  if (unplugged(card)) return -ENODEV;
  snd_pcm_uframes_t played = position(card);
  // The buffer ran empty: a card stops with an underrun.
  if (card.running && played >= io->appl_ptr) return -EPIPE;
  return static_cast<snd_pcm_sframes_t>(played % io->buffer_size);
}

int delay(snd_pcm_ioplug_t* io, snd_pcm_sframes_t* frames) {
  ClockCard& card = *cardOf(io);
  if (unplugged(card)) return -ENODEV;
  if (io->state == SND_PCM_STATE_XRUN) return -EPIPE;
  snd_pcm_uframes_t played = position(card);
  if (card.running && played >= io->appl_ptr) return -EPIPE;
  *frames = static_cast<snd_pcm_sframes_t>(io->appl_ptr - played);
  return 0;
}

snd_pcm_sframes_t transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t*, snd_pcm_uframes_t,
                           snd_pcm_uframes_t size) {
  return unplugged(*cardOf(io)) ? -ENODEV : static_cast<snd_pcm_sframes_t>(size);
}

int closeCard(snd_pcm_ioplug_t* io) {
  ClockCard* card = cardOf(io);
  ::close(card->pipe[0]);
  ::close(card->pipe[1]);
  delete card;
  return 0;
}

const snd_pcm_ioplug_callback_t kCallbacks = [] {
  snd_pcm_ioplug_callback_t callbacks{};
  callbacks.start = start;
  callbacks.stop = stop;
  callbacks.pointer = pointer;
  callbacks.transfer = transfer;
  callbacks.close = closeCard;
  callbacks.prepare = prepare;
  callbacks.delay = delay;
  return callbacks;
}();

int setConstraints(snd_pcm_ioplug_t* io) {
  static const unsigned accesses[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
  static const unsigned formats[] = {SND_PCM_FORMAT_U8, SND_PCM_FORMAT_S16_LE};
  int result = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 1, accesses);
  if (result >= 0) result = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 2, formats);
  if (result >= 0) result = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 2);
  if (result >= 0) result = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, 4000, 192000);
  if (result >= 0) result = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 1 << 16);
  if (result >= 0) result = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64);
  return result;
}

}  // namespace

extern "C" {

SND_PCM_PLUGIN_DEFINE_FUNC(clockcard) {
  (void)root;
  if (stream != SND_PCM_STREAM_PLAYBACK) return -EINVAL;
  auto* card = new ClockCard;
  card->opened = Clock::now();
  snd_config_iterator_t i, next;
  snd_config_for_each(i, next, conf) {
    snd_config_t* entry = snd_config_iterator_entry(i);
    const char* id = nullptr;
    if (snd_config_get_id(entry, &id) < 0) continue;
    long value = 0;
    if (snd_config_get_integer(entry, &value) < 0) continue;
    if (std::string_view(id) == "dies_after_ms") card->diesAfterMs = value;
    if (std::string_view(id) == "stuck") card->stuck = value != 0;
  }
  if (::pipe(card->pipe) < 0) {
    delete card;
    return -errno;
  }
  card->io.version = SND_PCM_IOPLUG_VERSION;
  card->io.name = "clock sound card";
  card->io.callback = &kCallbacks;
  card->io.private_data = card;
  card->io.poll_fd = card->pipe[1];
  card->io.poll_events = POLLOUT;
  int result = snd_pcm_ioplug_create(&card->io, name, stream, mode);
  if (result < 0) {
    closeCard(&card->io);
    return result;
  }
  result = setConstraints(&card->io);
  if (result < 0) {
    snd_pcm_ioplug_delete(&card->io);
    return result;
  }
  *pcmp = card->io.pcm;
  return 0;
}

SND_PCM_PLUGIN_SYMBOL(clockcard)

}  // extern "C"
