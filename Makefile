# Thin front over the CMake presets. Each goal first checks (and installs)
# the packages it needs: see tools/setup-machine.sh.
#
#   make run        build the program alone (build-program/) and start it
#   make build      build the program and the tests (build/)
#   make test       build and run every test, plain and under the sanitizers
#   make fuzz       run each fuzz target FUZZ_SECONDS seconds (build-fuzz/)
#   make bench      build the benchmarks (build-bench/) and print their figures
#   make install    install the program, its manual page and README under
#                   PREFIX (/usr/local), below DESTDIR when that is given
#   make uninstall  remove them again (the same PREFIX and DESTDIR)
#   make package    the Debian package (debian/), built by dpkg-buildpackage
#                   and checked by lintian: build-package/veradozi_*.deb
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DESTDIR ?=
SETUP = tools/setup-machine.sh

# Configures a preset quietly; its output is shown when it fails.
configure = @out=$$(cmake --preset $(1) 2>&1) || { printf '%s\n' "$$out" >&2; exit 1; }

.PHONY: all setup-program setup-tests program run build test test-plain test-sanitize fuzz bench install uninstall \
	package clean

all: build

setup-program:
	@$(SETUP) program

setup-tests:
	@$(SETUP) program tests

program: setup-program
	$(call configure,program)
	cmake --build --preset program -j $(JOBS)

run: program
	./build-program/veradozi

install: program
	DESTDIR="$(DESTDIR)" cmake --install build-program --prefix "$(PREFIX)"

uninstall:
	$(call configure,program)
	DESTDIR="$(DESTDIR)" cmake -DBUILD_DIR=build-program -DPREFIX="$(PREFIX)" -P cmake/uninstall.cmake

# dpkg-buildpackage writes beside the source tree; the package, its debug
# symbols, .buildinfo and .changes are moved from there into build-package/.
# The tree is cleaned after the build (--post-clean), so it stays as it was.
package:
	@$(SETUP) program package
	rm -rf build-package
	dpkg-buildpackage -us -uc -b --post-clean -J$(JOBS)
	@version=$$(dpkg-parsechangelog -S Version) && arch=$$(dpkg-architecture -q DEB_HOST_ARCH) && \
	  mkdir build-package && cd .. && \
	  mv veradozi_$${version}_$$arch.deb veradozi-dbgsym_$${version}_$$arch.deb \
	    veradozi_$${version}_$$arch.buildinfo veradozi_$${version}_$$arch.changes "$(CURDIR)/build-package/"
	lintian --fail-on error,warning --info build-package/veradozi_*.changes
	@ls build-package/veradozi_*.deb

build: setup-tests
	$(call configure,tests)
	cmake --build --preset tests -j $(JOBS)

test: test-plain test-sanitize

test-plain: build
	@rc=0; ctest --preset tests -j $(JOBS) || rc=$$?; tools/show-skips.sh build; exit $$rc

test-sanitize: setup-tests
	$(call configure,sanitize)
	cmake --build --preset sanitize -j $(JOBS)
	@rc=0; ctest --preset sanitize -j $(JOBS) || rc=$$?; tools/show-skips.sh build-sanitize; exit $$rc

# A crash, leak or timeout fails and keeps its input in build-fuzz/fuzz-artifacts.
FUZZ_SECONDS ?= 60
fuzz:
	@$(SETUP) program fuzz
	$(call configure,fuzz)
	cmake --build --preset fuzz -j $(JOBS)
	tests/fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

bench: setup-tests
	@$(SETUP) bench
	$(call configure,bench)
	cmake --build --preset bench -j $(JOBS)
	bench/run.sh build-bench

clean:
	rm -rf build build-program build-sanitize build-fuzz build-bench build-package
