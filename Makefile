# QUORVI — build, run and test. See README.md.
JOBS ?= $(shell nproc)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_DIR ?= $(HOME)/.cache/quorvi-ccache
# Debug builds name their folder in the debug information; leaving it out of
# the cache key lets a fresh clone in another folder reuse the cache.
export CCACHE_NOHASHDIR := 1
# The builds use precompiled headers: ccache caches the compilations that
# include one only with this sloppiness (it then hashes the .gch itself, and a
# freshly written .gch or header does not keep its users out of the cache).
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
# A cache hit hashes every file the source includes, the 200 MB .gch among
# them; the inode cache hashes each such file once.
export CCACHE_INODECACHE := true

.PHONY: all setup configure build run test test-asan test-asan-only bench site docs format format-check fuzz clean install package

all: build

setup:
	@scripts/setup

build/CMakeCache.txt:
	cmake --preset dev

configure: build/CMakeCache.txt

build: configure
	cmake --build --preset dev -j $(JOBS)

site: build
	scripts/make-site build

# Builds only what the demo runs (the player, its components, the site server).
run: setup configure
	cmake --build --preset dev -j $(JOBS) --target runnable
	scripts/run-demo

# The whole suite twice: on the debug build, then on the ASan + UBSan build.
# A source file clang-format would change fails it first.
test: setup format-check build
	scripts/run-tests build
	$(MAKE) --no-print-directory test-asan-only

build-asan/CMakeCache.txt:
	cmake --preset asan

test-asan: setup test-asan-only

test-asan-only: build-asan/CMakeCache.txt
	cmake --build --preset asan -j $(JOBS)
	scripts/run-tests build-asan

# Every fuzz target under libFuzzer for FUZZ_SECONDS (60) each (clang, build-fuzz/).
fuzz:
	scripts/fuzz

bench:
	@scripts/setup --bench
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	@if [ -x bench/run ]; then bench/run build-release; else echo "no benchmarks yet"; fi

# The layer picture of docs/architecture.md, drawn from its text source, and
# the folder table written from the source tree.
docs: docs/layers.svg
	scripts/folder-table

docs/layers.svg: docs/layers.dot
	dot -Tsvg $< -o $@

# Installs the program under PREFIX (bin/, lib/quorvi/controls, share/...).
PREFIX ?= /usr/local
install: build
	cmake --install build --prefix "$(PREFIX)"

# The Debian package build-release/quorvi_1.7_<arch>.deb (needs dpkg-dev).
package:
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	cd build-release && cpack -G DEB

FORMATTED = find src tests bench site \( -name '*.cpp' -o -name '*.h' \) -print0

format:
	$(FORMATTED) | xargs -0 -r clang-format -i

# Lists every file clang-format would change and fails when there is one.
format-check: setup
	@$(FORMATTED) | xargs -0 -r clang-format --dry-run -Werror 2>&1 \
	  | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/not formatted (make format): \1/p' | sort -u \
	  | grep . && exit 1 || true

clean:
	rm -rf build build-asan build-release build-fuzz
