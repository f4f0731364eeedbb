// EXECUTA starts other programs (waiting for one the user works in, or
// detached, hidden or piped by the number of trailing "&"); EXISTEPROG asks
// whether a program runs; ESPERA pauses or waits for a window title;
// ENVIACMD and LE CONSOLE talk to the piped child; CMD runs a text as a
// line of the script; ALARME sounds a tone; HANDLE gives the console
// window's handle.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/programs.h"
#include "runtime/runtime.h"

namespace tamiral {

bool cmdExecuta(Runtime& rt, std::string_view args);
bool cmdExisteprog(Runtime& rt, std::string_view args);
bool cmdEspera(Runtime& rt, std::string_view args);
bool cmdEnviacmd(Runtime& rt, std::string_view args);
bool cmdCmd(Runtime& rt, std::string_view args);
bool cmdAlarme(Runtime& rt, std::string_view args);
bool cmdHandle(Runtime& rt, std::string_view args);

// Starts the program held by "EXECUTA value &" as a detached one, now that
// the run goes on instead of ending.
void startHeldProgram(Runtime& rt);

// What the piped child has written, never waiting: output, CR LF, error,
// CR LF (each part only when there is one), in Windows-1252.
std::string readPipedOutput(Runtime& rt);

// Whether a program of that name runs: compared without regard to case
// with the file-name part and the whole path of each program, ".exe"
// ignored on both sides; our own children also answer to the name the
// script started them with.
bool programRunning(std::string_view name, const std::vector<RunningProgram>& system,
                    const std::vector<ChildInfo>& ours);

}  // namespace tamiral
