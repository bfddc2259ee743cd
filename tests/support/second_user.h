#pragma once
// InChildAs: runs a check in a child process as a second user, as a user of a shared machine would
// run the code. The tests run as root, which ignores file permissions; the child gives root up.

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace Tavrin::Testing {

constexpr uid_t kRoot = 0;
constexpr uid_t kSecondUser = 65534;  // "nobody", with the group "nogroup"
constexpr gid_t kSecondGroup = 65534;

// Runs `body` in a child process as `user` (kRoot: as the test runs; else with the groups, group and
// user of the second user) and answers the text it returned. A child that cannot become the user,
// or that ends by a signal, answers a text that says so, which no body answers.
inline std::string InChildAs(uid_t user, const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) return "<no pipe>";
  const pid_t child = ::fork();
  if (child < 0) return "<no child>";
  if (child == 0) {
    ::close(channel[0]);
    std::string answer = "<cannot become the second user>";
    if (user == kRoot || (::setgroups(0, nullptr) == 0 && ::setgid(kSecondGroup) == 0 && ::setuid(user) == 0)) {
      answer = body();
    }
    for (std::size_t done = 0; done < answer.size();) {
      const ssize_t put = ::write(channel[1], answer.data() + done, answer.size() - done);
      if (put <= 0) break;
      done += static_cast<std::size_t>(put);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string answer;
  char buffer[512];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0) break;
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return "<child lost>";
  if (!WIFEXITED(status)) return "<child ended by signal " + std::to_string(WTERMSIG(status)) + ">";
  return answer;
}

}  // namespace Tavrin::Testing
