# Writes the settings file nupera.ini with the reference database's password,
# at build time, readable by its owner only. Run with cmake -P:
#   -DSETTINGS=…/nupera.ini   the file to write (left alone when it exists, so
#                            that rebuilding keeps the database and it in step)
#   -DPRIVATE_DIR=…          a folder of mode 0700; a file given-password in it
#                            (from -DNUPERA_DB_PASSWORD at configure) is used
#                            and removed, otherwise a random password is drawn
# The password never reaches a file anyone else can read: it is written inside
# the private folder, made 0600, and only then renamed into place.
if(EXISTS "${SETTINGS}")
  return()
endif()

set(given "${PRIVATE_DIR}/given-password")
if(EXISTS "${given}")
  file(READ "${given}" password)
else()
  # Letters and digits from the system's random source; bytes past the last
  # whole multiple of 62 are dropped so that every letter is equally likely.
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
  set(password "")
  while(NOT password MATCHES "^........$")
    file(READ /dev/urandom bytes LIMIT 32 HEX)
    string(REGEX MATCHALL ".." pairs "${bytes}")
    foreach(pair IN LISTS pairs)
      math(EXPR value "0x${pair}")
      string(LENGTH "${password}" length)
      if(value LESS 248 AND length LESS 8)
        math(EXPR letter "${value} % 62")
        string(SUBSTRING "${alphabet}" ${letter} 1 character)
        string(APPEND password "${character}")
      endif()
    endforeach()
  endwhile()
endif()

set(draft "${PRIVATE_DIR}/nupera.ini.draft")
file(WRITE "${draft}" "[database]\npassword=${password}\n")
file(CHMOD "${draft}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
file(RENAME "${draft}" "${SETTINGS}")
file(REMOVE "${given}")
