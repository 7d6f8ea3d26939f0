#!/usr/bin/env python3
"""The layer check passes the tree as it is and catches includes planted against the rule."""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

REPO = pathlib.Path(__file__).resolve().parents[2]
CHECK = REPO / "scripts" / "check_layers.py"


def run(root):
    return subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    def setUp(self):
        self.tmp = pathlib.Path(tempfile.mkdtemp())
        shutil.copytree(REPO / "src", self.tmp / "src")
        shutil.copytree(REPO / "docs", self.tmp / "docs")

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def plant(self, file, line):
        path = self.tmp / "src" / file
        path.write_text(line + "\n" + path.read_text(encoding="utf-8"), encoding="utf-8")

    def test_tree_as_it_is_passes(self):
        result = run(self.tmp)
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_planted_includes_are_caught(self):
        cases = [
            # file, planted line, what the report must name
            ("VoxelSystem/VoxelGrid.h", '#include "Dynamics/Flight/ShipInput.h"', "src/VoxelSystem/VoxelGrid.h:1"),
            ("Dynamics/Weapons/Projectile.cpp", '#include "Match/ShotView.h"', "src/Dynamics/Weapons/Projectile.cpp:1"),
            ("Engine/Core/Scene.cpp", '#include "Engine/Render/Display.h"', "src/Engine/Core/Scene.cpp:1"),
            ("Engine/Physics/Physics.h", '#include "VoxelSystem/VoxelTypes.h"', "src/Engine/Physics/Physics.h:1"),
            ("Match/ShotView.cpp", "#include <SDL2/SDL.h>", "src/Match/ShotView.cpp:1"),
            ("Dynamics/Flight/ShipController.cpp", '#include "App/ArenaScene.h"', "src/Dynamics/Flight/ShipController.cpp:1"),
            # the match flow sits below the network layer and reaches it only through its service
            ("Match/MatchManager.cpp", '#include "Net/NetAuthority.h"', "src/Match/MatchManager.cpp:1"),
        ]
        for file, line, where in cases:
            with self.subTest(file=file, line=line):
                self.plant(file, line)
                result = run(self.tmp)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(where, result.stdout)
                shutil.copy(REPO / "src" / file, self.tmp / "src" / file)

    def test_downward_and_own_folder_includes_pass(self):
        self.plant("Match/ShotView.cpp", '#include "Dynamics/Flight/ShipInput.h"')
        self.plant("Engine/Render/Camera.cpp", '#include "Engine/Physics/Physics.h"')
        self.plant("Dynamics/Ship/ShipPower.cpp", '#include "Dynamics/Planet/GravityWell.h"')
        result = run(self.tmp)
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_a_folder_without_a_row_is_reported(self):
        (self.tmp / "src" / "Stray").mkdir()
        (self.tmp / "src" / "Stray" / "Loose.cpp").write_text('#include "Engine/Core/Log.h"\n')
        result = run(self.tmp)
        self.assertEqual(result.returncode, 1)
        self.assertIn("src/Stray/Loose.cpp", result.stdout)


if __name__ == "__main__":
    unittest.main()
