# SPDX-License-Identifier: MIT
# scrollkit_static_cxx_runtime(TARGET): links the C++ runtime (libstdc++,
# libgcc) into an executable instead of loading it. Loading libstdc++ and
# binding its thousands of relocations is most of a process's start (about
# 0.6 ms of each of the two processes of `scrollkit run`). Its symbols stay
# private to the executable: the modules it loads (the window, the video)
# bind only to the machine's own symbols, and bring their libraries' shared
# libstdc++ with them when they need it. Off in the sanitizer build, whose
# run-time wants the shared one.
option(SCROLLKIT_STATIC_CXX_RUNTIME "Link libstdc++ and libgcc into the programs and scrollkit" ON)
function(scrollkit_static_cxx_runtime target)
  if(SCROLLKIT_STATIC_CXX_RUNTIME AND NOT SCROLLKIT_SANITIZE)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc
                        "LINKER:--exclude-libs,libstdc++.a:libgcc.a:libgcc_eh.a")
  endif()
endfunction()
