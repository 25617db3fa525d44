/*
 * Runs a program in a child process with its standard streams on pipes and a merged environment. A
 * working directory, a user switch and a fixed address layout are optional. RunProgram writes the
 * whole input first, then reads standard output and error together with poll until both reach end
 * of file or the deadline passes. It then reaps the child with wait4 to get its exit state and
 * peak resident size. The other helpers make a throwaway directory and read or write whole files.
 */
#include "ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace twtest {

ProcessResult RunProgram(const std::vector<std::string>& argv, const ProcessOptions& options) {
    ProcessResult result;
    int outPipe[2], errPipe[2], inPipe[2];
    // If a pipe cannot be made, the default result comes back: exit status -1 and no output.
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0 || pipe(inPipe) != 0) return result;

    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) envText.emplace_back(*e);
    for (const std::string& entry : options.env) {
        std::string name = entry.substr(0, entry.find('='));
        // Each option replaces any inherited entry of the same name. Matching on the name plus '='
        // keeps TZ from matching TZX=, so TZ=UTC removes only an inherited TZ and is then appended
        // at the end.
        for (auto it = envText.begin(); it != envText.end();) {
            it = it->compare(0, name.size() + 1, name + "=") == 0 ? envText.erase(it) : it + 1;
        }
        envText.push_back(entry);
    }
    // The pointer arrays point into envText and argText, which stay alive until execve.
    std::vector<char*> envp, args;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText(argv);
    for (auto& a : argText) args.push_back(a.data());
    args.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        // Every original end must be closed here: a write end left open in the child would keep
        // the parent's reads from ever seeing end of file.
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1], inPipe[0], inPipe[1]}) close(fd);
        // Setup failures exit with 126 and a failed execve with 127, so the caller can tell them
        // apart from the program's own status.
        if (!options.workDir.empty() && chdir(options.workDir.c_str()) != 0) _exit(126);
        // The group is set first, because after giving up root the process can no longer change
        // it.
        if (options.dropRoot && (setgid(options.user) != 0 || setuid(options.user) != 0)) _exit(126);
        if (options.fixedLayout && personality(ADDR_NO_RANDOMIZE) == -1) _exit(126);
        // execve takes argv[0] as the path exactly as given, with no PATH search.
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    close(inPipe[0]);
    if (!options.input.empty()) {
        ssize_t ignored = write(inPipe[1], options.input.data(), options.input.size());
        (void)ignored;
    }
    // Closing the write end gives the child end of file on standard input.
    close(inPipe[1]);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int openPipes = 2;
    while (openPipes > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            result.timedOut = true;
            break;
        }
        // An interrupted poll simply tries again; any other poll error stops reading.
        if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            } else {
                // A read of zero (end of file) or an error retires that pipe. Its fd becomes -1,
                // which poll then ignores.
                close(fds[i].fd);
                fds[i].fd = -1;
                --openPipes;
            }
        }
    }
    for (auto& p : fds) {
        if (p.fd >= 0) close(p.fd);
    }
    int status = 0;
    struct rusage usage {};
    // wait4 also returns the child's resource usage; on Linux ru_maxrss is in kilobytes.
    wait4(pid, &status, 0, &usage);
    result.maxResidentKiB = usage.ru_maxrss;
    // exitStatus stays -1 when a signal ended the child, as after a timeout kill.
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

std::vector<std::string> SimulatedDriveEnv(const std::string& fixturePath, const std::string& logPath) {
    std::vector<std::string> env = {std::string("LD_PRELOAD=") + TW_SIM_PRELOAD, "SIMDRIVE_FIXTURE=" + fixturePath,
                                    // gcc's ASan wants its runtime first; the preload comes before it
                                    "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1"};
    if (!logPath.empty()) env.push_back("SIMDRIVE_LOG=" + logPath);
    return env;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "twtest.XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place. On failure the path stays empty and the destructor
    // removes nothing.
    if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}

std::string ReadFile(const std::string& path) {
    // A missing file reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace twtest
