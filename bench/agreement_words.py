# bench/agreement_words.py TOTAL SAMPLE: the words the agreement benchmarks
# compare, one a line (UTF-8). SAMPLE "tuning": every distinct word of
# bench/voice_sentences.txt, then every k-th entry of the Debian word list
# up to TOTAL; "held-out": TOTAL other entries, halfway between those
# positions; "coverage": a regular sample of TOTAL entries of the list.
import re, sys
total, sample = int(sys.argv[1]), sys.argv[2]
words, seen = [], set()
def take(word):
    if len(word) > 1 and word not in seen:
        seen.add(word)
        words.append(word)
with open("bench/voice_sentences.txt", encoding="utf-8") as sentences:
    for line in sentences:
        for word in re.findall(r"[^\W\d_]+", line.lower()):
            take(word)
with open("/usr/share/dict/brazilian", encoding="utf-8") as listing:
    candidates = [w.strip() for w in listing
                  if w[:1].islower() and len(w.strip()) > 1 and "-" not in w and "'" not in w]
candidates = [w for w in candidates if w not in seen]
need = total - len(words)
step = len(candidates) / need
for i in range(need):
    take(candidates[int(i * step)])
if sample == "coverage":
    step = len(candidates) / total
    words = [candidates[int(i * step)] for i in range(total)]
elif sample == "held-out":
    rest = [w for w in candidates if w not in seen]
    step = len(rest) / total
    words = [rest[int((i + 0.5) * step)] for i in range(total)]
for word in words[:total]:
    print(word)
