/*
 * Explains why a serial device may be unusable by collecting facts about the file behind a path.
 * zugangPruefen resolves the path to the real device, checks read/write access, and reads the user
 * and the device's group. It then asks two questions the anonymous helpers answer separately:
 * whether the user belongs to that group in the account records, and whether the running process
 * already carries it. Each lookup that fails leaves its field at the default of Zugang.
 */
#include "Zugang.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ardanis::seriell {

namespace {

std::string gruppenName(gid_t gid)
{
    // getgrgid_r needs caller storage for the strings; when the lookup fails or finds nothing, the
    // numeric id is returned as text.
    std::vector<char> puffer(16384);
    group g {};
    group* ergebnis = nullptr;
    if (::getgrgid_r(gid, &g, puffer.data(), puffer.size(), &ergebnis) == 0 && ergebnis)
        return ergebnis->gr_name;
    return std::to_string(gid);
}

// Groups of the user on record, the primary one included.
bool mitgliedLautAkte(const char* name, gid_t primaer, gid_t gid)
{
    // getgrouplist returns -1 when the array is too small and sets n to the count it needs; the
    // loop grows the array and retries, and gives up when n does not grow.
    int n = 64;
    std::vector<gid_t> gruppen(static_cast<std::size_t>(n));
    while (::getgrouplist(name, primaer, gruppen.data(), &n) < 0) {
        if (n <= int(gruppen.size()))
            return false;
        gruppen.resize(std::size_t(n));
    }
    return std::find(gruppen.begin(), gruppen.begin() + n, gid) != gruppen.begin() + n;
}

bool mitgliedDerSitzung(gid_t gid)
{
    // The effective group counts as well as the supplementary list, which getgroups may not
    // include.
    if (::getegid() == gid)
        return true;
    // A first call with size 0 only asks for the count.
    const int n = ::getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> gruppen(static_cast<std::size_t>(n));
    const int m = ::getgroups(n, gruppen.data());
    return m > 0 && std::find(gruppen.begin(), gruppen.begin() + m, gid) != gruppen.begin() + m;
}

} // namespace

Zugang zugangPruefen(const std::string& pfad)
{
    Zugang z;
    std::vector<char> puffer(PATH_MAX);
    // When the path cannot be resolved (missing entry, dangling link), everything stays at its
    // default, geraet included.
    if (!::realpath(pfad.c_str(), puffer.data()))
        return z;
    z.geraet = puffer.data();
    z.lesenSchreiben = ::access(z.geraet.c_str(), R_OK | W_OK) == 0;
    // Only the last path component is tested, so /dev/ttyUSB0 and /dev/ttyACM1 count as USB
    // serial.
    const std::string name = z.geraet.substr(z.geraet.find_last_of('/') + 1);
    z.usbSeriell = name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0;

    std::vector<char> pwPuffer(16384);
    passwd pw {};
    passwd* ich = nullptr;
    ::getpwuid_r(::geteuid(), &pw, pwPuffer.data(), pwPuffer.size(), &ich);
    z.benutzer = ich ? ich->pw_name : std::to_string(::geteuid());

    struct stat st {};
    if (::stat(z.geraet.c_str(), &st) != 0)
        return z;
    // A group only helps when it may read and write.
    if ((st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP) && st.st_gid != 0) {
        z.gruppe = gruppenName(st.st_gid);
        z.inGruppe = ich && mitgliedLautAkte(ich->pw_name, ich->pw_gid, st.st_gid);
        z.inSitzung = mitgliedDerSitzung(st.st_gid);
    }
    return z;
}

} // namespace ardanis::seriell
