# Top-level commands. `make run` and `make test` work on a fresh machine.
JOBS ?= $(shell nproc)
RELEASE_DIR := build
TEST_DIR := build-test
BENCH_DIR := build-bench
FUZZ_DIR := build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 4
FUZZ_TARGETS ?=
# The default plays the sample level "TS1_01" for 900 frames (the first picture cross-fading into
# the live scene over the first second), the player character striking the
# training dummy four times (data/input/strike.txt), which kills it: it dies (bursting into balls of
# force energy that fly to the hero), fades out and is gone; walkers raise dust at each footstep; meanwhile the two gunners of the level's range shoot their own target dummy, a line a
# hit, the patrol walks its loop and jumps down the drop, and the guard walks down the east side,
# notices the player, closes in and strikes (the hero's auto-block turns its blows, a line each).
# Behind the dummy, a lightning arc jumps between the two electric posts before the east wall.
# The walk out of
# "TS1_01" and the switch to "t2":
#   make run RUN_ARGS="--frames=1500 --input=data/input/exit_walk.txt level=TS1_01"
# The turntable of "t2": "turntable start" two seconds in, a quarter turn, red to blue:
#   make run RUN_ARGS="--frames=400 --input=data/input/player1.txt --screenshot=out --screenshot-every=30 level=t2"
# The rail walk, the vault and the wall jump of the second area:
#   make run RUN_ARGS="--frames=600 --input=data/input/moves.txt level=TS1_01"
# The ledge grab, the shimmy round a corner and the climb of the second area:
#   make run RUN_ARGS="--frames=800 --input=data/input/ledges.txt level=TS1_01"
# The sample speeder on the track of "t3", banking round a turn on bumps:
#   make run RUN_ARGS="--frames=700 --input=data/input/speeder.txt level=t3"
# The sample hero riding the mine layer of "t4" and laying a row of mines, each where the layer's
# hand drops it ("Mine: TestMine 0 laid by TestMineLayer 30 at (22, 115, 203)"); after the last one
# the layer throws the hero off and, left without a driver, falls apart 5 s later ("Actor:
# TestMineLayer 30 dies"):
#   make run RUN_ARGS="--frames=900 --input=data/input/minelayer.txt level=t4"
# The sample hero jumping onto the robot of "t7", taking it over and driving it:
#   make run RUN_ARGS="--frames=900 --input=data/input/robot.txt level=t7"
# The sabotage robot of "t5" swarming the hero, charging at it and hovering:
#   make run RUN_ARGS="--frames=900 --input=data/input/sabotage.txt level=t5"
# The wall walker of "t6" climbing a wall and over its top:
#   make run RUN_ARGS="--frames=500 --input=data/input/wallwalk.txt level=t6"
# The trooper of "t8" strafing round the sample hero and hovering on its jet-pack:
#   make run RUN_ARGS="--frames=400 --input=data/input/trooper.txt level=t8"
# The walk of "TS1_01": walk, run, onto the step, off the ledge, into the crate stack and
# through the doorway into the second area:
#   make run RUN_ARGS="--frames=1200 --input=data/input/walk.txt level=TS1_01"
# The slide down the slide ramp's steep side in the second area of "TS1_01":
#   make run RUN_ARGS="--frames=520 --input=data/input/slides.txt level=TS1_01"
# The cheat-move corner of "TS1_01", whose script lets the player fly up and down:
#   make run RUN_ARGS="--frames=600 --input=data/input/cheatmove.txt level=TS1_01"
# The doorway's trigger ("doorway"), which also switches on the guards' spawn point (two guards
# appear) and unlocks the doorway's portal lock, so switching its path nodes off ("PortalLock: 420
# unlocked"), the checkpoint of the second area of "TS1_01" and the deadly strip south of the walks,
# which kills the player, who comes back at the checkpoint; on the way the player takes the force
# crystal beside the checkpoint ("Collectable: TestForceCrystal 430 collected by TestHero 1"):
#   make run RUN_ARGS="--frames=600 --input=data/input/checkpoint.txt --screenshot=out --screenshot-every=60 level=TS1_01"
# The boss fight of "t2", which the level's start script switches on: the player, made by the
# level's player spawn, steps up to the first training dummy; four blows beat it, the second takes
# its place ("OnNextStage", "OnStage2"), four more beat it ("OnFinish"):
#   make run RUN_ARGS="--frames=900 --input=data/input/fight.txt --screenshot=out --screenshot-every=30 level=t2"
# The armed hero of "t9" raising the grenade thrower with its secondary fire and calling
# down the force's lightning:
#   make run RUN_ARGS="--frames=600 --input=data/input/range.txt level=t9"
# The camp of "t11": a squad marching in formation behind its commander, the porter following
# the sample hero, the sentry going to its post (an action point), the scout walking into view, the
# duelist fighting a practice target with its sword:
#   make run RUN_ARGS="--frames=900 --input=data/input/camp.txt level=t11"
# The robot pen of "t12": the sample hero taking over the workers' robot, the workers panicking, each
# turning on the spot and fleeing ("Actor: TestWorker 51 flees"):
#   make run RUN_ARGS="--frames=900 --input=data/input/pen.txt level=t12"
# The toy yard of "t13": the sample hero jumping onto the whirlwind robot, taking it over and
# riding it until it throws the hero off; left without a driver the whirlwind falls apart:
#   make run RUN_ARGS="--frames=700 --input=data/input/whirlwind.txt level=t13"
# The force hero of "t10" throwing a training dummy back with the force's push
# and hurting the two beside it with a force blast:
#   make run RUN_ARGS="--frames=600 --input=data/input/force.txt level=t10"
# The gun line of "t16": four heavy gunners firing a grenade thrower, a rocket launcher, a mini-gun
# and a plasma gun at their targets, one of them behind a blaster shield:
#   make run RUN_ARGS="--frames=600 --input=data/input/gunline.txt level=t16"
# The hover arena of "t17": the sample hero walking into the north-west corner, which starts the
# fight of the hover boss: it takes to the air, fires its gattling and flies between the hover nodes
# of the arena's corners:
#   make run RUN_ARGS="--frames=1200 --input=data/input/hoverboss.txt --screenshot=out --screenshot-every=30 level=t17"
# The gate yard of "t15": the sample hero breaking a barrel with two blows (its force energy flies
# to the hero), then walking into the
# trigger that opens the gate beyond it, beside spikes going on for 2 s and off for 3 s:
#   make run RUN_ARGS="--frames=900 --input=data/input/gate.txt level=t15"
# The sword boss arena of "t18": the sample hero steps onto the launch pad ("OnBoostPressed") and
# runs on into the trigger of the north east corner,
# which starts the sword boss's fight; the arena's beam charges on the gantry and strikes the boss
# standing under it, which flinches (health 66.1667):
#   make run RUN_ARGS="--frames=900 --input=data/input/beam.txt --screenshot=out --screenshot-every=30 level=t18"
# The console yard of "t19": the sample actor walks up to the console beside the gate and uses it
# with the nunchuk's Z, which starts the console's hack; rolling the remote grabs each charge and
# brings it to its target quadrant, three times, which wins the hack (100 force points) and opens
# the gate:
#   make run RUN_ARGS="--frames=1500 --input=data/input/hack.txt --screenshot=out --screenshot-every=30 level=t19"
# The boot without a level: the strap reminder (skipped with A), the legal notice, the publisher's
# movie, the save device check, the title screen (A and B together), the main menu's New Game, the
# difficulty, the save menus and the new game's level TS1_01, where Plus opens the pause menu: Save Game
# over the first file, Exit Game, Yes, and in the front end Load Game of that file and Continue, which plays
# the saved level again (data/input/ui_flow.txt):
#   make run RUN_ARGS="--frames=4800 --input=data/input/ui_flow.txt --screenshot=out --screenshot-every=30"
# The front end's first screens from the boot without a level: the strap reminder skipped 2 s in, the
# legal notice (5 s whatever is pressed), the title's A alone and then B with A held, which opens the
# main menu with the start chime (data/input/fe_title.txt); Hard and then Normal on the difficulty screen
# ("FrontEnd: hard game mode", "... normal ...", data/input/fe_difficulty.txt):
#   make run RUN_ARGS="--frames=830 --input=data/input/fe_title.txt"
#   make run RUN_ARGS="--frames=1200 --input=data/input/fe_difficulty.txt"
# The options menus from the boot without a level: Options on the main menu (the hero beside it with
# its sword), the controls legend and the remote layout, the sound volumes and their reset
# (data/input/options.txt):
#   make run RUN_ARGS="--frames=2100 --input=data/input/options.txt --screenshot=out --screenshot-every=30"
# The lift of "t7": the sample hero jumps onto the lift, rides it up and across the robot yard,
# jumps onto the pole at its far end and off to the ground:
#   make run RUN_ARGS="--frames=900 --input=data/input/lift.txt --screenshot=out --screenshot-every=30 level=t7"
# The databank and the credits from the front end: the main menu's Databank, its vehicles, the
# Credits button rolling the credits (the title page's notice, a line far wider than the screen; the
# engine page's roles set at a tab stop) until Plus ends them (data/input/screens.txt):
#   make run RUN_ARGS="--frames=2040 --input=data/input/screens.txt --screenshot=out --screenshot-every=30"
# The challenge yard of "t20": the hero's greeting in the banter window, the challenge marker's
# offer, accepted with Up, the countdown, the three crystals gathered and the win screen (platinum),
# closed with A:
#   make run RUN_ARGS="--frames=1500 --input=data/input/challenge.txt --screenshot=out --screenshot-every=30 level=t20"
# The robot workshop's earthquake machine ("t24"): the sample hero rides the earthquake machine,
# swings the remote up to raise it and down to slam it, whose shock hurts the two training dummies
# ahead of it ("Actor: TestDummy 32 took 30 damage from TestRiderHero 1"); its second slam throws the
# hero off and, without a driver, the machine falls apart ("Actor: TestQuake 30 dies"):
#   make run RUN_ARGS="--frames=900 --input=data/input/kinds2_quake.txt level=t24"
# The robot workshop's rolling robot ("t24"): the sample hero walks east to it, lands on its head,
# which seats it as the ball's driver ("Actor: TestRiderHero 1 drives TestRoller 40 at (450, 0,
# 350)"), and rolls it up its lane into a training dummy, which throws the hero off; the ball charges
# on by itself:
#   make run RUN_ARGS="--frames=900 --input=data/input/kinds2_roll.txt level=t24"
# The drill yard of "t23": a column of robots marching in two files behind its leader, a runner
# vaulting a low wall and jumping onto a platform along its node graph, a force adept pushing a
# training dummy over, a pilot riding a robot and getting off, a gunner falling back from its target:
#   make run RUN_ARGS="--frames=900 --input=data/input/ai2_drill.txt level=t23"
# The force hall of "t22": the hold hero lifts the training dummy ahead of it with the force and
# holds it while Z is held ("Actor: TestHeroHold 1 holds TestHoldDummy 81 with the force"), lets it
# go, then turns to the force crate and swings its sword, whose push of the force throws the crate
# at the steady dummy beyond it, which braces itself against the push and is struck; last it
# turns to the stab dummy behind it, whose swing stabs it, and the dummy reels from the stab:
#   make run RUN_ARGS="--frames=660 --input=data/input/combat2_hold.txt --screenshot=out --screenshot-every=30 level=t22"
# The climbing yard of "t21": the climbing hero starts from a stand, jumps at a ledge block,
# shimmies along its ledge into the inner corner where the second block meets it and climbs
# onto the second block:
#   make run RUN_ARGS="--frames=600 --input=data/input/moves2_corner.txt level=t21"
# The climbing yard of "t21": the hero uses the switch (the interact button), catches the
# overhang's front, a thin ledge, starts its thin-ledge shimmy and climbs onto it:
#   make run RUN_ARGS="--frames=800 --input=data/input/moves2_beam.txt level=t21"
# The climbing yard of "t21": the hero takes the speed power-up, jumps onto the top of a pole,
# turns on it, jumps on to the second pole, hops on it and jumps off:
#   make run RUN_ARGS="--frames=700 --input=data/input/moves2_poles.txt level=t21"
# The script yard of "t26": the sample hero walks north up the paved walk; the start script (a script
# file) counts the three gates shut; each trigger before a gate opens it and the gate controller answers
# that it opened in turn ("gate 81 opened in turn"), while the triggers set the spikes going, strike a
# dummy, turn the turntable round and send the lift up, and a plane trigger across the walk rumbles the
# remotes; the last one kills the team "Enemy" and rolls the credits:
#   make run RUN_ARGS="--frames=1200 --input=data/input/script2_yard.txt --screenshot=out --screenshot-every=30 level=t26"
# The robot workshop's homing bomb robot ("t24"): the sample hero walks west to it, takes it over
# and shakes the remote, spinning its head up until it throws the hero off and flies north as a
# bomb that bursts by the north wall among two force dummies ("Actor: TestForceDummy 52 took 60
# damage from TestRiderHero 1"):
#   make run RUN_ARGS="--frames=900 --input=data/input/kinds2_bomb.txt level=t24"
# The camera yard of "t25": the sample hero walks north from its start, where no camera region
# holds it and the camera locks into orbiting it, through a trigger that rolls the camera and a
# trigger that plays a fly-through round the chain hanging from the gantry ("camera roll", "fly
# over", "fly over done"), after which the rail camera of the north takes it; the chain is a ragdoll
# of three bones, shaped by its model's points:
#   make run RUN_ARGS="--frames=900 --input=data/input/camphys2yard.txt --screenshot=out --screenshot-every=30 level=t25"
# The pause menu's screens in TS1_01: Plus opens it, Status shows the current mission's page (the
# planet and the mission, each player's time, force points, kills, robot kills, challenges and
# artefacts), B goes back; Options and B, Exit Game and No, and B closes the menu ("PauseMenu:
# screen \"StatusScreen\"", "PauseMenu: closed"):
#   make run RUN_ARGS="--frames=1140 --input=data/input/pause_status.txt --screenshot=out --screenshot-every=30 level=TS1_01"
# The combat yard of "t29": the hold hero swings its sword at the force crate ahead of it, whose push
# of the force throws the crate, tumbling, north over the dummy beyond it, which braces itself; then it
# turns west and pushes the stun dummy with the force, which reels and stands dazed for two seconds;
# meanwhile the caster strikes its post with arcs of its lightning gun and the taunter taunts the hero:
#   make run RUN_ARGS="--frames=600 --input=data/input/combat3_yard.txt --screenshot=out --screenshot-every=30 level=t29"
# The combat yard of "t29" another way: the hold hero walks east over the relic and takes it, then
# swings its sword at the force barrel ahead of it, whose push of the force throws the dummy beyond it
# back and breaks the barrel into shards:
#   make run RUN_ARGS="--frames=600 --input=data/input/combat3_shatter.txt --screenshot=out --screenshot-every=15 level=t29"
# The machine hall of "t33": the sample hero walks north up the hall's walk past machines made of
# components: a shuttle laps its spline, the first trigger sends a cart along its rails ("the cart
# passes a waypoint", "the cart is at the end of its rails") and switches a spawner of crates on
# ("PropSpawner: 170 placed prop ..."), the second tells a message relay to close and its beacons
# signal the lamp ("the beacons have both signalled"), the third sends a rider onto the path
# network, rings a bell and has the summoner call a dummy ("SummonEntity: 180 moved 96 ..."):
#   make run RUN_ARGS="--frames=1200 --input=data/input/props3_hall.txt level=t33"
# The boss arena of "t31": the sample hero walks into the trigger before it, which starts the fight
# of the missile hover boss; the boss takes off ("OrvanDrask: TestDraskBoss 3293344 launches"),
# moves unseen to its safe position ("... moves unseen") and charges at the hero ("... charges")
# three times, the hero stepping out of its way and swinging its sword as it passes, then fires
# its missiles ("... fires its missiles"):
#   make run RUN_ARGS="--frames=1200 --input=data/input/bosses_drask.txt level=t31"
# The run yard of "t27": the sprinter runs onto the rail, sprints along it, stops and swings its
# sword on it, turns round, across the rail and back, turns round as it walks, jumps along the rail and
# lands on it, then sprints over the sand and stops:
#   make run RUN_ARGS="--frames=800 --input=data/input/moves3_rail.txt level=t27"
# The run yard of "t27": the sprinter jumps onto a tall wall, where its sword holds it and slides
# it down until it drops off, then jumps onto the wall again and from it across the gap onto the
# other tall wall, slides down that one and drops off, holding the jump lock as it falls (the locked
# flight):
#   make run RUN_ARGS="--frames=850 --input=data/input/moves3_walls.txt level=t27"
# The run yard of "t27": the sprinter jumps at the ledge block, hangs from its ledge and, with the
# jump lock (the remote's 1), slides down its face with the sword in it; it hangs again and lets go
# (B), then holds the jump lock on the ground, which stands it on guard:
#   make run RUN_ARGS="--frames=800 --input=data/input/moves3_ledge.txt level=t27"
# The physics yard of "t32": the sample hero starts inside the sphere camera's region (the
# sphere camera takes it, no orbit lock) and walks north; the start script counts the yard with
# the script language's own commands; the triggers lift one force crate and carry it north and
# lift and spin another (the carried crate knocks down the crate hanging from the west gantry, whose
# joint gives way), make the barrel proof against blows and then break it, let the crates fall, have the camera
# keep the dummy in view, start the spikes, put the hero's blade out for a second, and send the
# lift up turning, while the box camera of the north takes the player; the chain by the gantry
# hangs on a ball joint and a weld:
#   make run RUN_ARGS="--frames=1000 --input=data/input/camphys3.txt --screenshot=out --screenshot-every=30 level=t32"
# The cover yard of "t30": a chameleon robot hides under its cloak and shows itself at the cover
# points round its target to shoot from there ("AI: TestChameleon 31 shows itself at cover point
# WestCoverMiddle"), a guard fights in the open by its post, a squire and a herald walk
# through their orders and questions, and a mine dropper lays its mine unseen and leaves the game:
#   make run RUN_ARGS="--frames=1200 --input=data/input/ai3_cover.txt level=t30"
# The hover yard of "t28": the sample hero lands on the robot's head and jumps on from it into the hover
# tank's hatch ("Actor: TestHoverHero 1 is inside the hover tank"); mashing the melee button shakes the
# tank apart from inside ("Actor: TestTank 81 is wrecked from inside") and the hero is thrown out beside it;
# meanwhile the pilot boards the hover platform ("Actor: TestGlydPilot 70 drives TestGlyd 71 at (-350, 70, -150)"):
#   make run RUN_ARGS="--frames=700 --input=data/input/riders_tank.txt level=t28"
# The HOME button from the boot without a level: pressed during the legal notice, before the title
# screen allows the HOME button menu, it shows the sign that the menu cannot open now; on the main
# menu it opens the menu ("HBM: the HOME button menu opened"), Right and Left move between its
# buttons, and Home closes it again, the main menu showing as before (data/input/fe_home.txt):
#   make run RUN_ARGS="--frames=1100 --input=data/input/fe_home.txt --screenshot=out --screenshot-every=110"
# The level select from the boot without a level: the main menu's Level Select lists the categories
# of "levels.ini" beside a framed hint that scrolls up a line every two seconds; Robots opens its levels
# and B closes them; Combat's list, longer than the panel, shows the rows that fit within it, and its
# second level, "t9", is chosen
# ("FrontEnd: level \"t9\" chosen") and loads with the game driving the hero, the HUD saying "Press A
# to join"; A takes the hero over and the player walks it up the range (data/input/fe_levels.txt):
#   make run RUN_ARGS="--frames=1950 --input=data/input/fe_levels.txt --screenshot=out --screenshot-every=30"
# The signal yard of "t40": the sample hero walks north up the yard's walk and through its trough,
# its feet striking sparks and ringing the water; the first trigger ("the first trigger switches on
# the mast") lights the mast, a jet of flame and sparks at its top where its mine is kept ("the mast
# is lit"), warns the signal lamp ("the lamp is warned") and has the signal post signal it once ("the
# signal post signals the lamp"); the lamp hands its notice to the HUD as the hero passes; the second
# trigger puts out the lamp's marker ("the warning of the lamp ends"), puts the mast out ("the mast
# goes out"), takes away the bar across the walk's end and switches the post off; the third takes
# the mast down ("the third trigger takes the mast down"):
#   make run RUN_ARGS="--frames=1200 --input=data/input/props4_yard.txt level=t40"
# The force court of "t38": the court's hero turns west to the force gate and pushes it with the
# force again and again ("Actor: the player's first force push"), each push driving it further open,
# until it is open ("Gate: T38Gate 50 opened") and turns a quarter turn:
#   make run RUN_ARGS="--frames=600 --input=data/input/combat5_gate.txt level=t38"
# The force court of "t38" another way: the hero jumps onto the robot, takes it over and swings the
# remote and the nunchuk down together, which kills the robot with the force ("Actor: TestRobot 30
# dies"); the blow's shock wave strikes the dummies on either side ("Actor: TestDummy 32 took 20
# damage from T38Hero 1: health 100 -> 80"):
#   make run RUN_ARGS="--frames=600 --input=data/input/combat5_kill.txt level=t38"
# The big robot yard of "t36": two allies fight the big robots, each keeping within its robot's reach and
# dashing out of it as the robot stomps ("AI: T36Ally 51 fights the big robot T36Trispindle 50"), while the
# duelist comes to the hero, takes a blow of its sword and raises its shield ("Actor: T36Duelist 40 took 25
# damage from TestHero 1: health 1000 -> 975"):
#   make run RUN_ARGS="--frames=900 --input=data/input/robots4_fight.txt level=t36"
# The big robot yard of "t36" another way: the hero jumps onto the harrier robot's back, takes it over with
# the melee button, rides it and jumps off ("Actor: TestHero 1 drives T36Harrier 60 at (488, 0, -10)",
# "Actor: TestHero 1 leaves T36Harrier 60 at (63, 0, 489)"); left without its driver the harrier dies:
#   make run RUN_ARGS="--frames=700 --input=data/input/robots4_ride.txt level=t36"
# The swing yard of "t34": the swinger runs west and jumps up to the eastern swing bar, swings from it
# and on to the western bar, climbs onto that one and stands on its line; the jump lock (the remote's
# 1) drops it back to hanging, the stick pulled back turns it round on the bar, and it swings back to
# the eastern bar and lets go; on the ground it turns half round on the spot into a run, runs half
# round, stops and turns half round at a walk ("Actor: the player's first swing", "... swing from bar
# to bar", "... climb onto a bar", "... drop from a bar to hanging", "... turn round on a bar", "...
# dismount from a bar"):
#   make run RUN_ARGS="--frames=1100 --input=data/input/moves4_swing.txt level=t34"
# The fencing yard of "t37": the fencer drills the moves of its attack data in a ring of dummies: a
# swing that cuts off the north dummy's arm ("Actor: T37SliceDummy 71 lost slice piece 0 (M_L_Arm)"),
# its sword thrown round it on the force's button, a guard held for its time and ended with a cut, a
# held swing that charges into a heavy cut, cuts as it runs west; meanwhile the
# kneeler fires at its target and then crouches behind its gun, the marksman takes single aimed shots
# from its attack idle that strike the target, and the sapper lays a timed mine and leaves the game; the
# mine counts down and goes off beside the dummy there ("Actor: T37Dummy 75 took 40 damage from
# T37TimedMine 0: health 300 -> 260"):
#   make run RUN_ARGS="--frames=1150 --input=data/input/combat4_drill.txt --screenshot=out --screenshot-every=30 level=t37"
# The hover range of "t39": two pilots board their hover platforms and attack the hero from
# them; the first to take its place in the hero's queue of attackers makes a strafing run at it
# ("AI: TestGlydPilot 73 makes a strafing run at TestHero 1") while the other circles it
# ("AI: TestGlydPilot 74 circles TestHero 1"), each taking its turn as the other's run ends:
#   make run RUN_ARGS="--frames=900 --input=data/input/ai4_hover.txt level=t39"
# The sabotage yard of "t39_a": a sabotage robot slips under its cloak to a cover point round
# its target ("AI: T39Saboteur 31 shows itself at cover point SabotageCoverRight"), rises 2
# metres over it to fire, drops and spins there; a guard turns from the target with cover near
# it to the one with none ("AI: TestCoverGunner 33 targets TestRangeDummy 42") and fights it in
# the open:
#   make run RUN_ARGS="--frames=900 --input=data/input/ai4_sabotage.txt level=t39_a"
# The armoury yard of "t46": the sample actor walks north up the walk and takes the rocket
# launcher from its rack in place of its sword ("Collectable: T46Launcher 40 collected by
# TestBiped 1"), whose round count the HUD shows; the first trigger switches the spikes across
# the walk off ("the spikes are switched off", "Trap: TestSpikes 51 disabled") and, past them,
# the second switches them on again; meanwhile the walker's pilot, spawned onto its seat from
# the walker's spawner as the level loads ("Spawn: T46Pilot 10000 spawned by 35 at (450, 162,
# 0)"), gets off ("Actor: T46Pilot 10000 leaves T46Walker 35 at (450, 0, 0)"), the worker uses
# the switch ("switch used") and the rolling robot runs up its lane and slows to a walk:
#   make run RUN_ARGS="--frames=900 --input=data/input/kinds6_armoury.txt level=t46"
# The squad yard of "t44": a quartermaster walks to a switch and uses it ("the switch of the
# squad yard is used"), which opens the gate across the walk ("Gate: T44Gate 52 opened"); the
# squad's commander, marching north along the yard's node graph, waits before the gate's closed
# doorway until then and marches through; the quartermaster sends the squad's soldier after it
# ("AI: TestSoldier 42 walks to node North"), walks to its stores ("AI: TestSoldier 45 reaches
# action point Store") and leaves the game:
#   make run RUN_ARGS="--frames=1100 --input=data/input/ai5_squad.txt level=t44"
# The wall course of "t44_a": a runner runs the course of its node graph along the west wall
# ("AI: T44Runner 46 walks to node CourseEnd"): to the foot of the wall, onto the wall by the
# graph's wall jump link, its blade into the bricks ("Actor: T44Runner 46's blade glows"), down
# the wall and on along the slide link to the end of the course; a swinger crosses the yard by
# the swing links of its graph ("AI: T44Swinger 47 walks to node SwingEnd"): it leaps to the
# east bar, swings, leaps on to the west bar, turns round on it to the middle bar behind it,
# leaps on to that one and lets go over the far side:
#   make run RUN_ARGS="--frames=800 --input=data/input/ai5_course.txt level=t44_a"
# The debug camera over "TS1_01", switched by the developer's second remote ("DebugCamera" on the
# game's command line): on from the player's view, flown ahead, stepped through orbit and manual, off:
#   make run RUN_ARGS="--frames=720 --input=data/input/debugcam.txt level=TS1_01 DebugCamera"
# The slice yard of "t45": the hero walks north to the sliced dummy and cuts its left arm
# off with the sword ("Actor: T45SliceDummy 71 lost slice piece 0 (M_L_Arm)"); the dummy
# staggers and, its flinch over, stands on as a sliced actor:
#   make run RUN_ARGS="--frames=600 --input=data/input/combat6_slice.txt --screenshot=out --screenshot-every=30 level=t45"
# The boss arena of "t41" (the arena of "t31"): the sample hero walks into the trigger before it,
# which starts the second fight of the missile hover boss; the boss, of the enemy team through its
# fight, targets the hero ("AI: T41DraskBoss 3293344 targets TestHero 1"), moves unseen between
# the hover nodes beside the hero and charges over it three times, then fires its volley of three
# rockets at it; the volley ends ("OrvanDrask: T41DraskBoss 3293344 fires its missiles", "...
# moves unseen"):
#   make run RUN_ARGS="--frames=1200 --input=data/input/drask5_volleys.txt level=t41"
# The chatter yard of "t47": the gunner takes the sample hero for its target ("AI: T47Gunner 30
# targets TestHero 1") and opens fire on it, calling out as it does ("the gunner calls out: it has
# seen the hero", "the gunner calls out as it opens fire"); the hero walks north through the first
# trigger, which marks the gunner as the target of the hero's moment ("the first trigger marks the
# gunner"), and the second, which takes the mark away ("the second trigger takes the mark away"):
#   make run RUN_ARGS="--frames=600 --input=data/input/misc7_chatter.txt level=t47"
# The climbing court of "t43": the climber runs north at the step and jumps up onto its edge, jumps on
# at once from its landing up onto the tower, runs over the tower and lowers itself over its far edge to
# hang from it, jumps from the hang across onto the tall wall facing the tower, where its sword slides it
# down, and from the wall back up onto the tower's edge ("Actor: the player's first jump up onto an
# edge", "... ledge grab", "... jump from wall to wall", "... wall slide", "... jump from a wall up onto
# an edge"):
#   make run RUN_ARGS="--frames=700 --input=data/input/moves5_edges.txt level=t43"
# The climbing court of "t43" another way: the climber jumps onto the low wall, springs off it turning
# round with the stick pulled back, jumps onto it again and, pushing the stick toward it, flips over its
# top ("Actor: the player's first wall jump", "... turning jump off a wall", "... flip over the top of a
# wall"):
#   make run RUN_ARGS="--frames=600 --input=data/input/moves5_flip.txt level=t43"
# The sorceress's arena of "t42": the sample hero walks into the trigger before it, which starts the
# fight of the sorceress; she targets the hero ("AI: TestNyxa 3293344 targets TestHero 1"), lets
# go a force blast, leaps to her spot near the hero ("Nyxa leaps at the hero") and turns to face it,
# waiting for it to come close; the hero walks up to her, close enough for her to take up the sword
# fight, and swings its sword:
#   make run RUN_ARGS="--frames=900 --input=data/input/bosses5_nyxa.txt level=t42"
# The boss arena of "t48" (the arena of "t31"): the sample hero walks into the trigger before it,
# which starts the third fight of the hover boss; the boss targets the hero ("AI: T48DraskBoss
# 3293344 targets TestHero 1"), flies to a hover node ("OrvanDrask: T48DraskBoss 3293344 flies to
# ..."), summons its drones ("... summons (CallDrones)"), fires its laser twice from where its cloak
# drops, charges the hero ("... charges"), flies on and charges again; the hero walks on north into the second trigger, which takes the fight
# to its last stage ("the last stage of the boss fight"), where the boss fires its laser from where
# it hovers:
#   make run RUN_ARGS="--frames=1200 --input=data/input/drask6_third.txt level=t48"
# The boss arena of "t48_a" (the arena of "t48"): the sample hero walks into the trigger before it,
# which starts the third fight of the hover boss at its middle stage; the boss takes off from where
# it was spawned ("OrvanDrask: T48DraskBoss 3293344 launches"), hovers until it has taunted (its
# fight holds the next move for the taunt), flies to a hover node, fires a burst
# of its blaster at the hero ("... fires its gattling"), which blocks it ("Actor: TestHero 1 blocked
# a hit from T48DraskBoss 3293344"), flies on and fires its laser from its safe position:
#   make run RUN_ARGS="--frames=900 --input=data/input/drask6_launch.txt level=t48_a"
# The guard post of "t53": the hero walks north into the trigger of the post ("the hero reaches the
# guard post"), which puts the sentry in play from its spawn point ("Spawn: T53Sentry 10000 spawned by
# 46 at (0, 0, 0)"); the sentry spots the hero, is startled ("AI: T53Sentry 10000 is alerted") and
# attacks it. The gunner falls in toward the hero and attacks the west target in the open; once the
# marksman has felled it ("Actor: T53Target 34 dies") it strafes aside, then takes the east one ("AI:
# T53Gunner 33 targets T53Target 35"). The rider gets on the closest big robot it sees ("Actor:
# T53Rider 50 drives T53Brute 51 at (-450, 0, -450)") and, with no enemy in sight, its attack turns to
# wild fire (the robot, without animations for a wild ride, stays where it stands); the
# swinger swings on its bar, climbs up onto it and jumps down past it ("AI: T44Swinger 60 jumps to
# node PastBar"); the sabotage robot, with no cover point to fight from, stays under its cloak ("AI:
# T39Saboteur 37 hides under its cloak") and looks for a target again and again:
#   make run RUN_ARGS="--frames=900 --input=data/input/ai6_post.txt level=t53"
# The slide yard of "t52": the slider runs up the ramp's shallow slope of sliding metal, turns and, holding
# the jump lock, slides down it; it slides to the striped pad and past it, and jumps at the ramp's steep
# slope, where, running up it facing uphill, it is slid down ("Actor: the player's first guard stance",
# "... steep slide"); each jump starts with the crouch of its launch:
#   make run RUN_ARGS="--frames=760 --input=data/input/moves6_slopes.txt level=t52"
# The rail of "t52": the slider walks into the trigger that switches the rail on ("the rail switches on"),
# jumps across onto the rail and lands facing across it, walks along it, turns round at a run and walks off
# its end into the trigger that switches it off ("Actor: the player's first rail walk", "the rail switches
# off"):
#   make run RUN_ARGS="--frames=600 --input=data/input/moves6_rail.txt level=t52"
# The hopper of "t52_a" (the slide yard again): the sample hero with only the basic jump hops on the spot,
# hops onto the ramp's shallow slope, runs up to its top ("the hopper is up on the ramp") and hops off its
# side:
#   make run RUN_ARGS="--frames=500 --input=data/input/moves6_hops.txt level=t52_a"
# The take-over yard of "t50": a trigger on the hero's walk has the level's script seat the pilot on its
# hover platform ("the pilot takes the seat of the platform") and put a spare platform on the west pad
# ("Spawn: TestGlyd 10000 spawned by 521 at (-350, 0, -150)"); the hero lands on a robot's head, jumps from
# it at the driven platform's front rail and hangs there until the melee button swings it up to kick the
# pilot off ("Actor: TestGlydSentry 70 dies") and take the seat ("Actor: TestTakeoverHero 1 drives
# TestTakeoverGlyd 71 at (550, 110, 230)"); it drives north through the triggers that set the platform's
# course ("the course of the platform points north") and send it back to its pad ("the platform goes back
# to its pad"), and jumps off:
#   make run RUN_ARGS="--frames=720 --input=data/input/vehicles6_takeover.txt level=t50"
# The take-over yard of "t50" as the take-over, but on the course north the stick pushed hard east, a way the
# course does not allow: the platform is held within its cone about north ("Actor: TestTakeoverGlyd 71 is held
# within its course's cone"):
#   make run RUN_ARGS="--frames=720 --input=data/input/ride12b_glyd.txt --screenshot=out --screenshot-every=30 level=t50"
# The take-over yard of "t50" another way: the hero lands on the grunt robot's head ("Actor: the player's
# first landing on an actor"), drops off it after a second there, jumps back on and slices it apart with
# the melee button ("Actor: TestGruntRobot 82 dies"):
#   make run RUN_ARGS="--frames=700 --input=data/input/vehicles6_slice.txt level=t50"
# The dance yard of "t54": the hero strikes the chest open ("the chest breaks open: 150 force
# points"), pauses and buys the robots' dance in the pause menu's shop ("Shop: bought "DANCE_ROBOT" for
# 150 points"), jumps onto the robot's head and, with the dance button, sets it dancing; the robot
# nearby dances with it ("Actor: T54Robot 30 dances", "Actor: T54Robot 31 dances") until their dance ends;
# thrown clear, the hero comes down in the trigger of the yard's short scene and stands still in its pose
# for three seconds ("the hero stops to watch the dance", "the scene ends: the hero moves again"):
#   make run RUN_ARGS="--frames=900 --input=data/input/misc8_dance.txt level=t54"
# The record yard of "t63": the hero carries its own aiming reticle, which follows the remote's
# pointer; it walks north through the walk's trigger ("the hero crosses the walk"), whose script
# switches the cover point beside the walk off ("CoverPoint: T63Cover switched off"), and on to the
# challenge checkpoint, which waits from the start ("CheckPoint: checkpoint 631 (number 1) waits for a
# player") and sees it arrive with no challenge running ("CheckPoint: checkpoint 631 (number 1) reached by
# T63Hero 1 with no challenge running"); west of the walk a fountain throws streaks of light:
#   make run RUN_ARGS="--frames=420 --input=data/input/misc9_records.txt level=t63"
# The weapons yard of "t51": the beam robot slips under its cloak to a cover point by its dummy
# ("AI: T51Saboteur 30 shows itself at cover point BeamCoverLeft"), rises and sweeps its beam laser
# over the ground past the dummy, up to three sweeps before it drops to spin, and again, burning the
# dummy while it stands in the beam ("Actor: T51Dummy 42 took 0.666626 damage from T51Saboteur 30:
# ..."); the roper strikes its dummy with its rope weapon ("Actor: T51Dummy 43 took 20 damage from
# T51Roper 35: ..."):
#   make run RUN_ARGS="--frames=900 --input=data/input/weapons7_beam.txt level=t51"
# The sword boss's second arena of "t49": the sample hero walks into the trigger before it, which
# starts the sword boss's fight at its second stage; the boss walks to the arena's middle, the hero
# walks up to it and swings its sword; attacked, the boss goes back to the middle to gather the force
# ("Varkos goes to the middle to gather the force"), lets go a large force blast and calls down the
# lightning ("Varkos calls down the lightning"):
#   make run RUN_ARGS="--frames=1200 --input=data/input/bosses6_varkos.txt level=t49"
# The sorceress's last stage in "t49_a": the sample hero walks into the trigger before the arena,
# which starts her fight at its last stage; she blasts, leaps to the middle and on to the cave spot
# in the north ("Nyxa leaps to the middle", "Nyxa leaps to the cave"), throws a crate of her
# spawner at the hero three times with the force, summons a helper ("Nyxa summons a helper") and
# pauses, until the hero runs into the trigger round the middle ("the hero calls out the sorceress"):
#   make run RUN_ARGS="--frames=1200 --input=data/input/bosses6_nyxa_throw.txt level=t49_a"
# The sorceress hurt in "t55" (the arena of "t42"): the sample hero walks into the trigger that
# starts the fight of a sorceress who closes in within reach of its blade; the hero's blows hurt her
# ("Actor: T55Nyxa 3293344 took 25 damage from TestHero 1: health 120 -> 95"), she flinches, blocks
# the next ("Actor: T55Nyxa 3293344 blocked a hit from TestHero 1"), and the blow after, her second
# half hit, makes a whole hit: she lets go a force blast, leaps to the arena's middle ("Nyxa leaps to
# the middle") and summons a helper ("Nyxa summons a helper"):
#   make run RUN_ARGS="--frames=1000 --input=data/input/bosshurt_nyxa.txt level=t55"
# The sword boss hurt in "t56" (the arena of "t49"): the sample hero walks into the trigger that
# starts the fight of a sword boss that closes in within reach of its blade; between the boss's
# gatherings of the force and its lightning the hero's blows hurt it ("Actor: T56Varkos 3293354 took
# 25 damage from TestHero 1: health 100 -> 75"), its health following its count of hits (half a hit
# a blow), it blocks ("Actor: T56Varkos 3293354 blocked a hit from TestHero 1") and flinches:
#   make run RUN_ARGS="--frames=1300 --input=data/input/bosshurt_varkos.txt level=t56"
# The springer's yard of "t57": the hero's ally, behind it, jumps at the seat on the hero's head ("Actor:
# TestSpringer 20 jumps onto a player's actor"); the hero ducks and, as the ally springs off it again,
# reacts and stands again ("Actor: TestHeroCarrier 1 reacts to the actor that sprang off it"):
#   make run RUN_ARGS="--frames=360 --input=data/input/moves7_springer.txt level=t57"
# The wall walker's way down in "t58": the walker starts on the block of the wall yard, walks over its
# edge onto the wall below ("Actor: TestWallWalker 70 mounts a wall over its edge"), down the wall and
# off it onto the concrete ("Actor: TestWallWalker 70 steps off the wall", "... stands at the foot of
# the wall") and on to the node beyond, where it leaves ("... despawned by a script"); a second walker, made on the block's east face, holds still there ("Actor: TestWallWalker
# 10000 holds still on the wall") until it walks up the face and over the top:
#   make run RUN_ARGS="--frames=500 --input=data/input/moves7_walldown.txt level=t58"
# The work yard of "t61": the sample hero walks north up the walk through two triggers that order the
# yard's actors about by their ids: the first ("the hero rings the yard bell") sends the worker to use its
# bench, an action point ("AI: TestScout 71 reaches action point Bench"), where it takes the point's goal
# ("the worker sets to work at the bench"); the second ("the hero dismisses the sentry") takes the
# sentry out of play ("Actor: TestSentry 72 despawned by a script") and leaves the camera's volume,
# which it also names but is no actor:
#   make run RUN_ARGS="--frames=900 --input=data/input/ai7_yard.txt level=t61"
# The wall court of "t62": the wall climber vaults up onto a platform too deep to clear ("Actor: the
# player's first vault up onto a block"), jumps onto the tall wall beyond it and from the wall back to the
# jump point on the pole behind it ("... jump from a wall to a jump point"), from the west wall back to the
# swing bar before it, where it swings and climbs onto the bar ("... jump from a wall to a swing bar"), and
# from the east wall down onto the rail before it ("... jump from a wall to a rail"):
#   make run RUN_ARGS="--frames=1000 --input=data/input/states1_court.txt level=t62"
# The wall court of "t62" another way: the wall climber jumps at the jump point on the pole and, in the
# air, jumps again, which locks on to the jump point and carries it there ("Actor: the player's first jump
# to a jump point", "... locked jump to a target"):
#   make run RUN_ARGS="--frames=400 --input=data/input/states1_lock.txt level=t62"
# The stomp yard of "t64": the stomping machine walks up to the sample hero and the training dummy beside
# it and stomps three times, each stamp hurting the actors round it ("Actor: T64Stomper 30 stomps: 4 hits on
# the actors round it"), the dummy until it dies, while the hero's auto-block turns its hits ("Actor:
# TestHero 1 blocked a hit"):
#   make run RUN_ARGS="--frames=600 --input=data/input/states1_stomp.txt level=t64"
# The sparring yard of "t65": the hero, whose swing covers it while it swings, walks north to the guards
# and swings twice a second; the guard that goes for it ("AI: T65Guard 32 targets T65Hero 1") finds it
# covered and backs off ("AI: T65Guard 32 backs off from T65Hero 1"), its blows turned ("Actor: T65Hero 1
# blocked a hit from T65Guard 32"). Across the walk the duelist and the shield guard fight: the shield
# guard raises its shield against each of the duelist's attacks ("Actor: T65ShieldGuard 33 raises its
# shield against T65Duelist 40") and the duelist, hit, side-steps ("Actor: T65Duelist 40 side-steps to
# the left"):
#   make run RUN_ARGS="--frames=900 --input=data/input/states2_sparring.txt level=t65"
# The dive yard of "t60": the gunner, on foot with a blaster and fighting as the trooper does, runs
# sideways and, the nunchuk swung down, dives into a roll the way it runs ("Actor: T60Gunner 1 dives into a
# roll"), runs on, turns back and dives again, then stands:
#   make run RUN_ARGS="--frames=420 --input=data/input/states3_roll.txt level=t60"
# The robot pair of "t66": the hero jumps onto the head of the near robot, jumps on from it onto the head of
# the far one with an attack ("Actor: T66Hero 1 lands an attack jump on TestRobot 31"), and jumps off that
# one ("Actor: T66Hero 1 jumps off TestRobot 31"):
#   make run RUN_ARGS="--frames=480 --input=data/input/states3_robots.txt level=t66"
# The rocket yard of "t59": the rocket hero raises its launcher with the secondary fire (Left held) and
# fires it at the rocketeer to the north with the primary fire (2), the launch's "Fire" event letting the
# rocket go ("Actor: the player's first secondary fire", "Actor: T59Rocketeer 30 took 25 damage from
# T59Hero 1: health 200 -> 175"); then the rocketeer fires its slow rockets at the hero, whose blasts
# strike it ("Actor: T59Hero 1 took 30 damage from T59Rocketeer 30: ..."):
#   make run RUN_ARGS="--frames=900 --input=data/input/datagaps_rockets.txt level=t59"
# The force yard of "t67": the rocketeer of the rocket yard fires its slow rockets at a hero without a
# launcher, whose swing (B), as each rocket comes, pushes it back with the force ("Rocket: T59Rocket 0 sent
# back by T67Hero 1 at T59Rocketeer 30"); the turned rocket strikes the rocketeer, its blast counted for the
# hero ("Actor: T59Rocketeer 30 took 30 damage from T67Hero 1: health 200 -> 170"), three times:
#   make run RUN_ARGS="--frames=900 --input=data/input/combat9_turnback.txt level=t67"
# The render yard of "t69": the sample hero walks north and back past the statue, which sways on its
# skeleton (its column skinned over up to four nodes, its stone a bump material over a mip-mapped texture
# with a colour-index specular mask), its crest trailing its head on a dynamic bone, its face grinning by
# a blend shape, gold sparks for eyes; its binary script takes the crest off and puts it back and makes
# the whole statue flicker out at each sway. The flag's cloth swings down onto its ball and floor, the
# still flag's stays settled, clover grows from a copied grass type (its own
# turn range and per-variant colours), and the chunk's water has the ocean
# ("FFTWater: T69Sea has the ocean "Ocean": waves of 0.6 to 12 m, enabled"):
#   make run RUN_ARGS="--frames=600 --input=data/input/render9_yard.txt --screenshot=out --screenshot-every=30 level=t69"
# The pillar yard of "t71": the block, the post and the ball standing in the yard are the physics points of
# its drawn ground, built into one static body as the level loads and not part of its collision; the sample
# hero walks into the block and stops against it, slides along its face past its corner, into the ball and
# round it, into the post and round that, while a crate rides its path back and forth along the east side,
# its body kinematic:
#   make run RUN_ARGS="--frames=450 --input=data/input/physics9_pillars.txt --screenshot=out --screenshot-every=30 level=t71"
# The shield court of "t72": on the pillar yard's ground, among its physics shapes, a hero whose type resolves
# its moves the cheap way (one overlap test where it ends up and a push out) walks the pillar yard's walk,
# pushed back out of the block, the ball and the post; a target holds up a blaster shield ("Shield: the
# shield of T72ShieldTarget 30 is up") whose model's "PX_" point sets up a physics body of its own at load:
#   make run RUN_ARGS="--frames=450 --input=data/input/physics9_court.txt --screenshot=out --screenshot-every=30 level=t72"
# The hero's yard of "t68": on the force yard's ground the hero enters the big-head cheat on the remote's
# cross (Left Left Right Right Up Down Up Down: its head takes a matrix of its own from then on), swings, and
# the push its swing lets go gathers in and leaves its right hand, throwing back the dummy ahead of it (whose
# weapon arm stops aiming while it flies); then a force blast flashes from the same hand:
#   make run RUN_ARGS="--frames=600 --input=data/input/abilities_yard.txt --screenshot=out --screenshot-every=30 level=t68"
# The sail yard of "t81": an ochre sail hangs from a boom that swings about its mast under the sail's
# animation script; its top row, skinned to the boom's node, drags it round, and its free part falls against
# the crate under it (a hull of the model) and against the table top and the peg (shapes the model shares
# with every cloth near it); west of it a gunner fires over meadow grass laid like the ground, each shot's
# flash lighting the blades ("AI: TestGunner 31 targets T81RangeDummy 33"), until the target falls ("Actor:
# T81RangeDummy 33 dies") and its fall shakes the camera; the hero's greeting plays as the level starts,
# its subtitle marked up: a word in the debug font, a page font, and an accented letter from UIFont's second
# page ("banter line "T81_HelloHE": Voilà, the sail yard! Mind the boom: <FONT=CourierNew20>SWING 0.4</FONT> each way."):
#   make run RUN_ARGS="--frames=600 --input=data/input/render10_sail.txt --screenshot=out --screenshot-every=30 level=t81"
# The slide-attack yard of "t73" (the slide yard's asphalt and ramp again): the hero runs at the hover tank
# and, with its hatch ahead, presses the sprint button; the slide reaches the hatch and ends in the slide
# attack ("Actor: the player's first slide attack"), the tank, which can be slid into, taking the hero in
# ("Actor: T73Slider 1 is inside the hover tank"); the melee button mashed inside shakes it apart ("Actor:
# T73Tank 81 is wrecked from inside") and the hero is thrown out, comes down on the plane line north of the
# ramp and, held to it, walks only along it though the stick pushes it north-east as well:
#   make run RUN_ARGS="--frames=640 --input=data/input/moves8_slides.txt --screenshot=out --screenshot-every=30 level=t73"
# The charge yard of "t75": the hero rides the rolling robot ("Actor: T75Hero 1 drives T75Roller 40 at (450, 0,
# 350)"), holds the melee button to start a super charge ("Actor: T75Roller 40 starts a super charge with T75Hero
# 1 on its head"), shakes the remote fifteen times to fill it ("Actor: T75Hero 1 has charged T75Roller 40
# full") and lets go, thrown off as the ball charges on ("Actor: T75Roller 40 lets its super charge go and throws
# T75Hero 1 off") into the far dummy, which costs it its last health ("Actor: T75Roller 40 dies"); meanwhile
# the level's script straps the trooper's jet-pack on and takes it off ("Actor: T75Trooper 70 straps its
# jet-pack on", "... takes its jet-pack off") and kills the dummy in the yard's pit ("Actor: TestDummy 81 dies"):
#   make run RUN_ARGS="--frames=900 --input=data/input/ride10_charge.txt --screenshot=out --screenshot-every=30 level=t75"
# The gun robots' yard of "t76": the hero takes over the weaver robot ("Actor: TestHero 1 drives T76WeaverRobot 30
# at (0, 0, 350)"), whose ridden weapon is a chargeable turret, holds the melee button and lets it go, and jumps
# off; then takes over the gun robot ("Actor: TestHero 1 drives T76GunRobot 31 at (0, 0, -400)"), whose machine
# gun is the hero's for three seconds, turning it back south, before the robot blows itself apart under it
# ("Actor: T76GunRobot 31 dies"):
#   make run RUN_ARGS="--frames=900 --input=data/input/ride10_guns.txt --screenshot=out --screenshot-every=30 level=t76"
# The duel yard of "t79": the hero, whose swing covers it, swings twice a second; the duelist that comes to
# it and the guard to its east find it covered and back off ("AI: T79Duelist 40 backs off from T65Hero 1",
# "AI: T65Guard 32 backs off from T65Hero 1"). In the west two allies fight the sorceress: hurt, the duelist
# ally jumps back ("AI: T79Duelist 21 jumps back from T79Nyxa 20"); her first flinch sends her into the
# force's blast, out of whose reach the duelist ally runs ("AI: T79Duelist 21 runs out of the reach of T79Nyxa
# 20") while the swordsman backs off ("AI: T79Ally 22 backs off from T79Nyxa 20") and runs clear of her:
#   make run RUN_ARGS="--frames=900 --input=data/input/ai10_duel.txt level=t79"
# The robot hold yard of "t80": the hold hero holds the three-legged robot with the force ("Actor:
# TestHeroHold 1 holds T80Trispindle 50 with the force ("Back")") while its ally, standing by, keeps the hold
# going until it ends; the hero walks east through the trigger that calls that ally back ("the hero calls its
# ally back"), turns to the harrier robot and holds it ("Actor: TestHeroHold 1 holds T80Harrier 60 with the
# force ("Seat")"), and the second ally ("AI: T36Ally 61 fights the big robot T80Harrier 60") runs to the held
# robot's attack position and swings at it (still walking, its swings end at once); let go, the hero walks south
# into the trigger that calls the second ally back ("the hero calls its second ally back"):
#   make run RUN_ARGS="--frames=1000 --input=data/input/ai10_hold.txt level=t80"
# The turret yard of "t74": the three-legged robot with four turrets walks up to the hero and stomps, turning
# the leg nearest it to the front (its spine turret turned back against the body), its guns letting go of
# their aim as the leg comes down ("Turret: the turret on Head of T74Trispindle 50 stops aiming") and settling
# in its own state ("Actor: T74Trispindle 50 settles"); the hero walks west through the trigger that turns its
# turrets away ("Actor: the turrets of T74Trispindle 50 stop targeting") and the one that gives them back
# ("... target again") to the stomping machine, whose stamp's shock wave shakes the hero's remote ("Actor:
# the shock wave of T74Stomper 60 shakes the remote of player 1"):
#   make run RUN_ARGS="--frames=700 --input=data/input/ride12b_turrets.txt --screenshot=out --screenshot-every=30 level=t74"
# The chain shop of "t83": the sample hero walks north through three triggers. The first sends a steel
# ball into the crate hanging from the west gantry, whose strong joint is wrenched and holds ("Physics:
# the joint of T83HangingCrate 0 holds (health 3.0)"), then comes to rest, and drives a second ball down into
# the sand faster than its sweep lets it sink; the second strikes the chain on the east gantry, whose
# severable bones come apart while it swings ("Physics: T83Chain 50 splits bone 1 (Z_Link) ...", "...
# cuts bone 4 (Z_Tag) from bone 3"); the third lets out the beast, a large creature whose spheres and
# capsules follow its model ("Physics: T83Beast 40 is a large creature of 2 spheres and 2 capsules"):
#   make run RUN_ARGS="--frames=600 --input=data/input/physics10_shop.txt --screenshot=out --screenshot-every=30 level=t83"
# The traverse yard of "t84": the runner squares up to a post with B held and cuts it across as B is let
# go ("Destructable: T84CrossPost 20 destroyed (PropDestroyed)"), turns and cuts a second post down its
# length, steps onto the stepping plate ("Platform: T84Runner 1 rides T84Plate 30"), walks onto the rail,
# jumps from it to the swing bar, swings and lets go ("Actor: the player's first swing"), jumps up the step
# and the tower onto the summit and lowers itself over the summit's edge beside the post standing there
# ("Actor: the player's first ledge grab"); meanwhile the rail runner jumps onto the rail by its node graph
# ("AI: T44Swinger 47 jumps to node RailEast"), walks it and leaps to the bar, and the walker takes the
# shorter of its graph's two ways round ("AI: T84Walker 40 walks to node WalkEnd"):
#   make run RUN_ARGS="--frames=1000 --input=data/input/move12_traverse.txt --screenshot=out --screenshot-every=30 level=t84"
# The cutting yard of "t77": the hero walks through the yard's trigger ("the hero steps into the cutting
# yard"), whose script switches its sword on the slow way ("Brandglow: the blade of T77Hero 1 comes on
# slowly"), draws on its force ("Actor: the force of T77Hero 1 goes from 500 to 480") and doubles the blows
# of its ally ("Actor: the weapons of T77Ally 75 deal 2 times their damage"); still walking, it swings a
# force cut whose blast throws the two force crates up the walk; then it cuts the arm off the dummy before
# it, which is disabled ("Actor: T77DisableDummy 71 is disabled") until its death, cuts down the sliced
# dummy, which leaves its sliced stand at each blow, and the shield dummy, whose shield stands up once it
# is alerted ("Shield: the shield of T77ShieldDummy 74 is up") and breaks:
#   make run RUN_ARGS="--frames=1700 --input=data/input/combat10_cuts.txt --screenshot=out --screenshot-every=30 level=t77"
# The gunnery of "t78": the gunner raises its charge gun with the secondary fire (Left held), charges it and
# fires it at the range's target as Left is let go ("Actor: the player's first secondary fire"); then it walks
# into the trigger that passes the mast the order to fire ("the hero calls for the fire of the mast"), which
# the mast hands on to the gun on its top ("the gun on the mast fires"):
#   make run RUN_ARGS="--frames=600 --input=data/input/combat10_gunnery.txt --screenshot=out --screenshot-every=30 level=t78"
# The mine yard of "t82": the start script enables the yard's two mines; the hero's swing lets go a push
# of the force that throws the crate ahead of it onto the yard mine, still opening, which is struck and
# settles onto the blow's surface ("Mine: T82Mine 70 is struck and settles at (0, 0, 20)", "... has
# settled", "... lies open"); the hero turns west and its second swing throws the timed mine at the mine
# carrier ("Mine: T82TimedMine 71 thrown by T82Hero 1 ..."), near which it goes off ("Mine: T82TimedMine
# 71 goes off at (-257, 20, 300), thrown by the force"):
#   make run RUN_ARGS="--frames=540 --input=data/input/weap12_mines.txt --screenshot=out --screenshot-every=30 level=t82"
# The lightning court of "t87": the hero takes the double-damage power-up ("Collectable: T87DoubleDamage 61
# collected by T87Hero 1") and starts the sword boss's fight; its second blow in a row brings the boss's force
# blast and lightning; zapped with B held, the hero gathers the lightning into a ball ("Actor: T87Hero 1 gathers
# the lightning into a ball"), holds it and throws it at the boss as B is let go, which turns it back at the hero
# ("Varkos: T87Varkos 3293354 reflects the lightning at T87Hero 1"); the hero calls the sorceress in to take the
# boss's place, has the dummy's swing played ("Actor: TestDummy 60 plays Biped_Swing1"), kills the dummy, its
# blows counting in its combo ("Actor: the combo of T87Hero 1 counts 2 (Swing1, 3 s to the next)"), and walks
# into the fly-over, which stills its partner's AI. The partner, the sorceress as the second player, dies on the
# deadly ground where it starts and comes back at the checkpoint by the sword bosses' respawn ("Checkpoint:
# T87Partner 2 respawned at checkpoint 62 (-700, 0, 450)"):
#   make run RUN_ARGS="--frames=1400 --input=data/input/combat12_lightning.txt --screenshot=out --screenshot-every=30 level=t87"
# The sabotage field of "t86": the blade robot swarms the standing hero and, between 6 and 9 m from it,
# spins its blades ("Sabotage: T86Spinner 21 spins its blades at TestHero 1"), strikes once they are at rest
# (the hero's wait before the next sabotage attack starts), hovers and sets down ("... sets down"); the hero
# runs east while the robot flies to its ring, which it rebuilds round the hero ("... rebuilds its ring round
# TestHero 1"). The cloaked robot ends its fight at a cover point ("AI: T39Saboteur 31 ends its fight at its
# cover point") and shows itself again until the trigger the hero runs through calls it off ("AI: T39Saboteur
# 31 is called off its cover fight") and sends the hero's ally at the harrier robot; the hero cuts a piece off
# the harrier ("Actor: T86Harrier 60 lost slice piece 0 (no meshes)"), the ally holds it with the force until
# the second piece goes:
#   make run RUN_ARGS="--frames=1500 --input=data/input/sab12_field.txt --screenshot=out --screenshot-every=30 level=t86"
# The launch yard of "t70": from the tower's top the hero jumps onto the step robot's head and on from it down
# at the rolling robot, a launch from so high; the melee button on the way down slams it onto the robot's head
# ("Actor: T70Hero 1 slams down onto the rolling robot"), which seats it as the ball's driver ("Actor: T70Hero 1
# drives TestRoller 40 at (0, 0, -160)"); meanwhile the pilot in the north-east jumps onto the throwing robot,
# which flings it away to its death ("Actor: T70Pilot 62 is thrown off by T70ThrowRobot 61", "Actor: T70Pilot
# 62 dies"), and the stamping machine in the south-west stamps at its training dummy, its ground shock hurting
# it ("Actor: TestDummy 64 took 20 damage from T70Stomper 63: health 100 -> 80"):
#   make run RUN_ARGS="--frames=450 --input=data/input/ride12a_slam.txt --screenshot=out --screenshot-every=30 level=t70"
# The launch yard another way: launched from the step robot's head at the boost robot, the hero lands and the
# robot boosts its rider off ("Actor: T70BoostRobot 50 boosts its rider off"), the jump pressed during the boost
# throwing it on with a boost jump:
#   make run RUN_ARGS="--frames=450 --input=data/input/ride12a_boost.txt level=t70"
# The launch yard's earthquake machine: the hero jumps down onto it and takes it over ("Actor: T70Hero 1 drives
# T70Quake 30 at (-300, 0, 40)") with a stab into it whose sparks fly from its stamping block, the ridden machine
# in outline throwing sparks from both blocks; the remote swung up raises it while the stick turns it about a
# point ahead of it, and swung down late in the raise it slams in its timed window, a weak, short shock; its
# second slam, from the hold, reaches the rolling robot ("Actor: TestRoller 40 took 30 damage from T70Hero 1:
# health 100 -> 70") and throws the hero off:
#   make run RUN_ARGS="--frames=700 --input=data/input/ride12a_quake.txt --screenshot=out --screenshot-every=30 level=t70"
# The sign court of "t88": a board on two posts whose marquee of arrows scrolls west a quarter of its
# picture a second (its material's "scroll" updater), four panels beside it whose pictures sway, turn, swing
# and step while one's colour pulses (their materials' "sinScroll", "rotate", "sinRotate", "animate" and
# "colorPulse" updaters), a crate bolted to the world that the hero walks into and leans on without moving
# it, the board's collision material given by the names "Metal NoBladeSlide" that the disc's material-ID
# table turns into bits; the hero's greeting plays as the level
# starts, a word of its subtitle in "Font_Arial", whose pages are shared by colour channel ("banter line
# "T88_HelloHE": The sign court! The board says <FONT=Font_Arial>THIS WAY</FONT>: follow the arrows."), and
# the court's warden answers it ("banter line "T88_HelloWD": Welcome to my court. ..."), its portrait in the
# right-hand box a bust drawn live that talks, opening its jaw and nodding, while its line is heard (frame 270):
#   make run RUN_ARGS="--frames=600 --input=data/input/render12_court.txt --screenshot=out --screenshot-every=30 level=t88"
# The mesa yard of "t91": the hero waits on the stepping plate on the mesa's top ("Platform: T91Hero 1 rides
# T84Plate 30") while the porter walks toward it, sprints off it into the range dummy and rams it ("Actor:
# TestRangeDummy 42 took 25 damage: health 400 -> 375"), walks back to near the mesa's south edge and turns
# north; the gunner, guarding with no post of its own, takes the cover point within 500 of the player nearest
# it and fires ("AI: T91Gunner 33 targets T91Hero 1"), and the shot's large backward flinch staggers the hero
# over the 500 drop, where it catches the edge backward and hangs ("Actor: the player's first ledge grab"):
#   make run RUN_ARGS="--frames=600 --input=data/input/move13_mesa.txt --screenshot=out --screenshot-every=30 level=t91"
# The gun rack of "t90": the sample actor, no hero, walks over the launcher's rack, which puts its sword
# aside, and the thrower's, whose thrower takes the launcher's place ("Attachments: TestSword back in slot
# 0 of T90Biped 1 in place of TestRocketLauncher"), throws the thrower's two grenades along the aimed arc
# and, the last gone, has its sword back ("... in place of T90GrenadeThrower"); round it the rocketeer's
# rockets fly curved paths at a dummy ("Rocket: T90Rocket 0 fired by T90Rocketeer 60 along a curved
# path"), the heavy gunner's bolts come back off the guard's blocking sword ("Laser: a bolt of
# T90HeavyGunner 62 turned back by T90Guard 63"), the kneeler fires from a crouch until its target falls,
# stands up and walks off, the charge gunner aims its charge laser and the sapper lays mines:
#   make run RUN_ARGS="--frames=600 --input=data/input/weap13_rack.txt --screenshot=out --screenshot-every=30 level=t90"
# The gun-rail yard of "t89": the hero holds the three-legged robot with the force and lets go ("Actor: T89Hero 1
# holds T89Trispindle 50 with the force ("Back")", "... lets go of T89Trispindle 50"); while the robot breathes out of
# the hold, a blow of the sword cuts its two side guns off ("Actor: T89Trispindle 50 lost slice piece 2 (no meshes)
# and 1 more"). Held a second time and let go, the robot launches the hero that jumps onto its last gun rail ("Actor:
# the player's first landing on a rail") high onto its back, where the hero slices it apart ("Actor: T89Trispindle
# 50 dies"):
#   make run RUN_ARGS="--frames=620 --input=data/input/ride13_gunrail.txt --screenshot=out --screenshot-every=30 level=t89"
# The gun robot's range of "t93": the sample hero takes over the gun robot ("Actor: TestHero 1 drives T93GunRobot 31 at
# (0, 0, 350)"), whose mini-gun the melee button fires: pressed, it fires at its override rate, six volleys a second,
# until the press is taken, then at its own rate, two a second; the bolts reach the training dummy ahead ("Actor:
# TestDummy 40 took 4 damage from TestHero 1: health 100 -> 96") before the robot blows itself apart ("Actor:
# T93GunRobot 31 dies"):
#   make run RUN_ARGS="--frames=520 --input=data/input/ride13_override.txt --screenshot=out --screenshot-every=30 level=t93"
# The take-over yard of "t50" as the take-over, but hanging from the platform's front rail the hero presses nothing:
# after a second its grip gives, the platform lets go of its hold height and the hero drops off its front, the pilot
# keeping the seat (after "Actor: the player's first landing on an actor" no line of a take-over follows):
#   make run RUN_ARGS="--frames=560 --input=data/input/ride13_hang.txt --screenshot=out --screenshot-every=30 level=t50"
# The climbing court's drop in "t100" (the court of "t43"): the drop climber jumps up onto the step and the tower,
# lowers itself over the tower's far edge and, before it hangs still, jumps off the edge across onto the tall wall
# ("Actor: the player's first wall jump"), where its sword slides it down ("... wall slide"):
#   make run RUN_ARGS="--frames=520 --input=data/input/drop15_court.txt --screenshot=out --screenshot-every=30 level=t100"
# The felling yard of "t101": the sample hero cuts down the training dummy before it with four blows of its sword
# ("Actor: T101Dummy 40 took 25 damage from TestHero 1: health 100 -> 75", "Actor: T101Dummy 40 dies"); the dummy's
# type has a death of its own for a blade's kill, which it falls in:
#   make run RUN_ARGS="--frames=600 --input=data/input/cut15_yard.txt --screenshot=out --screenshot-every=30 level=t101"
# The helmet yard of "t120", seen from a rail camera of two nodes: the sample hero swings twice at the training dummy,
# which wears a helmet carried as a plain item; each blow that lands ("Actor: T120Dummy 40 took 25 damage from
# T120Hero 1: health 100 -> 75") holds striker and struck still for a tenth of a second, and the end of each swing
# puts the hero's blaster away or takes it out again. Nearby the range's gunner weighs its blaster against its mine
# drum (the drum by the mines it has out), lays mines where it stands ("Mine: TestMine 0 laid by T120Gunner 50 at
# (-457, 115, -278)"), fires its bursts from its upper body and shoots the range's target ("Actor: TestRangeDummy 51
# took 10 damage from T120Gunner 50: health 400 -> 390"):
#   make run RUN_ARGS="--frames=420 --input=data/input/helmet15_hitstop.txt --screenshot=out --screenshot-every=30 level=t120"
# The climbers' yard of "t110": three wall walkers climb the block's south face on their own orders: the porter to the
# action point on the block ("AI: TestWallWalker 70 reaches action point Ledge"), the lookout onto the block until the
# camera sees it ("AI: TestWallWalker 71 comes into the camera's view"), the warden up and over the top to its guard
# post, where with no one to fight it grows bored ("the warden leaves its guard"); a sentry made on the block's east
# face goes after the hero ("AI: T110WallSentry 10000 targets TestHero 1") and a marksman, who keeps only the one of its
# two blasters it has chosen switched on, shoots at the dummy ("Actor: TestRangeDummy 81 took 10 damage from T110Marksman
# 80: health 400 -> 390"):
#   make run RUN_ARGS="--frames=900 --input=data/input/climbers_yard.txt --screenshot=out --screenshot-every=30 level=t110"
# The robot duel of "t111": the robot turns on the hero with the sword fighter's combat and comes at it ("AI:
# T111DuelRobot 30 duels TestHero 1"); the hero jumps onto its head and takes it over ("Actor: TestHero 1 drives
# T111DuelRobot 30 at (226, 0, 376)"), rides it, its combat holding with its shield kept down while it is ridden, and
# jumps off; left without its driver the robot dies ("Actor: T111DuelRobot 30 dies"):
#   make run RUN_ARGS="--frames=900 --input=data/input/robot_duel.txt --screenshot=out --screenshot-every=30 level=t111"
# The kill field of "t112" (the boss arena of "t41"): the sample hero walks into the trigger before it, which starts
# the fight of the missile hover boss; the boss launches, moves unseen and charges the hero; five seconds after the
# fight started the trigger switches on the kill field over the arena ("the kill field of the arena is switched
# on"), which kills the boss flying in it ("Actor: T41DraskBoss 3293344 dies"), and the fight finishes
# ("BossFight: T41DraskFight 70 OnFinish"):
#   make run RUN_ARGS="--frames=600 --input=data/input/drask_killfield.txt --screenshot=out --screenshot-every=30 level=t112"
# The rocket court of "t140": the rocketeer fires a rocket at the player's gunner along a curved path ("Rocket:
# T140Rocket 0 fired by T140Rocketeer 60 along a curved path"), its launcher arm following its aim; past three quarters
# of the path the rocket leaves it to home on the gunner ("Rocket: T140Rocket 0 leaves its path to home on T140Gunner
# 1") and blows up on it ("Actor: T140Gunner 1 took 30 damage from T140Rocketeer 60: health 1000 -> 970"), and the
# gunner flinches; the guard walks up and swings its sword at the gunner ("Actor: T140Gunner 1 took 25 damage from
# T140Guard 62: health 970 -> 945"), each swing asking for a push of the force that the guard, no force user, does not
# make; the gunner holds its blaster, its reticle's weapon mark following the blaster's line of fire:
#   make run RUN_ARGS="--frames=420 --input=data/input/court15_rockets.txt --screenshot=out --screenshot-every=30 level=t140"
# The pick-up shop of "t160": the sample actor strikes the chest open ("the chest breaks open: 150 force points"),
# buys double ammunition in the pause menu's shop ("Shop: bought "COMBAT_DOUBLEAMMO" for 150 points") and walks
# north over the practice pistol's rack ("Collectable: T160PistolRack 40 collected by TestBiped 1"): the pistol,
# loaded with blanks (the plain projectile), holds twice its magazine of six:
#   make run RUN_ARGS="--frames=800 --input=data/input/shop16_ammo.txt --screenshot=out --screenshot-every=30 level=t160"
# The blast yard of "t162": the hold hero's sword breaks the powder keg before it, whose blast ("the keg blows up")
# flings the force crate beyond it up the walk, and the swing's push of the force throws the flying crate on
# ("ForceProp: T162Crate 53 thrown by TestHeroHold 1"), which, that fast, tests its flight against what is ahead:
#   make run RUN_ARGS="--frames=400 --input=data/input/blast16_crate.txt --screenshot=out --screenshot-every=30 level=t162"
# The cliff of "t150": the speeder drives north up the road onto the shelf 320 above the sand where it was
# placed and off the shelf's edge; with no ground under it for far below, it falls faster and faster, its hover
# given up, until it is back down at the height it started at, where it hovers on over the chasm:
#   make run RUN_ARGS="--frames=400 --input=data/input/cliff_speeder.txt --screenshot=out --screenshot-every=30 level=t150"
# The step yard of "t151": the slider walks off the top of the stepped slope onto its long slope of sliding metal
# and is slid down it ("Actor: the player's first steep slide"); it crosses the narrow step at its foot in one
# frame's slide, lands on the step's edge with only the lower slope ahead and slides on down that, braking, until
# it stops; the jumper crosses to the lift by its node graph ("AI: T44Swinger 47 jumps to node OnLift"): the lift
# carries the link's far node and has no jump point, so the jumper jumps at the plate itself:
#   make run RUN_ARGS="--frames=400 --input=data/input/step_slope.txt --screenshot=out --screenshot-every=30 level=t151"
# The crouch range of "t152": the gunner, with its own reticle, readies its aim with the nunchuk swung down, turns
# to the reticle low on the left of the picture and, swung down again, kneels to fire; the remote then points low
# on the right, 90 degrees from where the kneeling gunner faces, and its arms follow no further than 60 degrees:
#   make run RUN_ARGS="--frames=400 --input=data/input/crouch_range.txt --screenshot=out --screenshot-every=30 level=t152"
# The machine court of "t170": the sample hero walks up the walk between the basin and the beacon, which shows only
# while its block glows, and through the trigger before the parked hover platform and walker, whose look-at
# turrets stop targeting ("Actor: the turrets of V_GLYD 71 stop targeting", "... v_RWLK 72 ..."); in the north the
# cannoneer's heavy shots, played on its upper body, shake the camera and reach its target ("Actor: TestGunTarget
# 61 took 10 damage from T170Cannoneer 60: health 400 -> 390"):
#   make run RUN_ARGS="--frames=480 --input=data/input/machine17_court.txt --screenshot=out --screenshot-every=30 level=t170"
# The grapple arena of "t190" (the arena of "t31"): the sample hero walks into the trigger before it, which starts
# the first fight of the hover boss at its middle stage; the boss fires its laser from where its cloak drops, flies
# to another hover node and throws its grapple ("OrvanDrask: T190GrappleBoss 3293344 throws its grapple"): its arm
# flies out on its rope at the crate nearest it, holds on it and pulls it up to the boss's hand, and the boss
# throws the crate at the hero:
#   make run RUN_ARGS="--frames=900 --input=data/input/grapple19_arena.txt --screenshot=out --screenshot-every=30 level=t190"
# The robot gate of "t200": the sample hero strikes the chest open ("the chest breaks open: 400 force points"), buys
# the vehicle ace in the pause menu's shop ("Shop: bought "COMBAT_VEHICLEACE" for 400 points"), jumps onto the
# harrier robot's back and takes it over ("Actor: TestHero 1 drives T200Harrier 30 at (0, 0, 250)"); driven, the
# harrier steers by the player's brain and its blaster fires north without stop for its driver, so its bolts are the
# player's: they break the gate that only the fire of a robot a player drives wears down ("Destructable: T200Gate 40
# destroyed (PropDestroyed)") and hit the dummy beyond it with the vehicle ace's half again ("Actor: TestDummy 50
# took 15 damage from TestHero 1: health 100 -> 85") until it dies; the hero jumps off and the harrier dies:
#   make run RUN_ARGS="--frames=900 --input=data/input/gate20_ace.txt --screenshot=out --screenshot-every=30 level=t200"
# The steady range of "t201": the crouch range's gunner kneels and fires along the line north-east, where three bolts
# of 10 bring the near target down ("Actor: T201PrizeDummy 42 dies"), its death worth 250 force points; the gunner buys
# the steady hand with them in the pause menu's shop ("Shop: bought "COMBAT_STEADYHAND" for 250 points"), kneels again
# once the target is gone and fires along the same line at the far target, each bolt from the crouch now half again
# ("Actor: TestRangeDummy 43 took 15 damage from T152Gunner 1: health 400 -> 385"):
#   make run RUN_ARGS="--frames=1000 --input=data/input/range20_steady.txt --screenshot=out --screenshot-every=30 level=t201"
# The held-cut yard of "t180": the hold hero holds the harrier robot with the force by its seat ("Actor: TestHeroHold
# 1 holds T180Harrier 60 with the force ("Seat")") while its ally ("AI: T180Ally 61 fights the big robot T180Harrier
# 60") runs to the held robot's attack position swinging; the blow cuts off the piece that only comes off during
# that hold, and the cut ends the hold on both sides ("Actor: a cut frees T180Harrier 60 from the force hold
# ("Seat") of TestHeroHold 1", "Actor: T180Harrier 60 lost slice piece 0 (no meshes)"):
#   make run RUN_ARGS="--frames=300 --input=data/input/held_cut.txt --screenshot=out --screenshot-every=30 level=t180"
# The swarm yard of "t205": two sabotage robots swarm the standing hero. The wall-walking one charges from the
# east into the stone slab, hovers, finds the slab's body ahead and mounts it ("Actor: T205WallSabotage 21 mounts
# a wall from the floor"); the other charges from the north and hovers just before the hero, whose two blows kill
# it ("Actor: T205Sabotage 20 dies"), and dying it gives up its place in the swarm ("Sabotage: T205Sabotage 20
# leaves the swarm round TestHero 1"):
#   make run RUN_ARGS="--frames=600 --input=data/input/swarm20_yard.txt --screenshot=out --screenshot-every=30 level=t205"
# The grenade yard of "t213": the range's gunner, facing north, fires from its upper body at the target on its side
# and turns its legs to it ("Actor: T213Gunner 50 turns its lower body toward its move (a quarter turn)"); the hero's
# swing lets go a shock wave that cuts down the grenadier behind it as it raises its grenade thrower ("Actor:
# T213Grenadier 30 took 25 damage from T213Hero 1: health 25 -> 0"), whose grenade, still in its hand as it leaves
# its aim, goes along its facing ("Actor: T213Grenadier 30 lets the grenade in its hand go along its facing"); the
# hero holds the three-legged robot by its front ("Actor: T213Hero 1 holds T213Trispindle 60 with the force
# ("Front")"), the nearer grip at its back taking hold only while it stomps:
#   make run RUN_ARGS="--frames=420 --input=data/input/t213_shock.txt --screenshot=out --screenshot-every=30 level=t213"
RUN_ARGS ?= --frames=900 --input=data/input/strike.txt level=TS1_01

.PHONY: all setup release run test test-build bench fuzz clean

all: release

setup:
	@sh scripts/setup

release: setup
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# Each run starts on empty flash memory of its own, so that no run depends on what an
# earlier one saved (a --nand=DIR in RUN_ARGS still wins).
RUN_NAND := $(RELEASE_DIR)/run-nand

run: release
	rm -rf $(RUN_NAND)
	./$(RELEASE_DIR)/game --disc=$(RELEASE_DIR)/disc --nand=$(RUN_NAND) $(RUN_ARGS)

test-build: setup
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)

test: test-build
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

bench: setup
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BENCH=ON -DQV_TESTS=OFF
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@for b in $(BENCH_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

# Fuzz targets built with clang and libFuzzer, each run for FUZZ_SECONDS
# (FUZZ_JOBS at a time; FUZZ_TARGETS picks some) on seeds from the sample disc.
fuzz:
	@sh scripts/setup fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON -DQV_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	bash fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_TARGETS)

clean:
	rm -rf $(RELEASE_DIR) $(TEST_DIR) $(BENCH_DIR) $(FUZZ_DIR)
