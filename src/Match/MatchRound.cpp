// The steps of a round's set-up: the planet, the start orbits round it, each seat's ship made
// from the template and fitted for its seat, its pilot and opponent, and the saucer.
#include <cmath>
#include <limits>
#include <string>

#include "Dynamics/Flight/ShipInputReader.h"
#include "Dynamics/Flight/StartOrbitHold.h"
#include "Dynamics/Pilot/ShipAiPilot.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Planet/PlanetAtmosphere.h"
#include "Dynamics/Planet/PlanetBody.h"
#include "Dynamics/Ship/PowerGlow.h"
#include "Dynamics/Ship/ShipImpacts.h"
#include "Dynamics/Ship/ShipPower.h"
#include "Dynamics/Ship/SlaveCrewFlash.h"
#include "Dynamics/Weapons/AlienUfo.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Weapons/ShipShield.h"
#include "Dynamics/Weapons/ShipWeapons.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/SeededRandom.h"
#include "Match/MatchAuthority.h"
#include "Match/MatchManager.h"
#include "Match/TestShipBuilder.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::Core {

using Engine::Vec2;
using VoxelSystem::ShipVoxelBody;

// The angle runs counter-clockwise from +x. At 180 the ship sits left of the centre, flies
// straight up and has rotation 0; at 90 it sits above, flies right and has rotation 270, since -90
// is wrapped into 0 to 360.
ShipSpawn MatchManager::OrbitalStart(Vec2 centre, float radius, float angleDegrees, float speed) {
    const float a = Engine::Mathf::Deg2Rad * angleDegrees;
    const float c = std::cos(a);
    const float s = std::sin(a);
    ShipSpawn spawn;
    spawn.position = centre + Vec2(c, s) * radius;
    spawn.velocity = Vec2(s, -c) * speed;  // clockwise
    // The nose (+y of the ship) points along the velocity.
    spawn.rotation = Engine::Mathf::Repeat(angleDegrees - 180.0f, 360.0f);
    return spawn;
}

float MatchManager::StartRadiusFor(const Dynamics::PlanetBody* planet) {
    if (!planet) return std::clamp(DefaultStartRadius, MinStartRadius, MaxStartRadius);
    // A planet whose radius and air add up to 10 asks for 10 * 1.6 + 6 = 22. The larger of the two
    // distances wins, and the clamp then has the last word: from a sum of 21.25 upward the result
    // stays at 40.
    const float clearOfAir = (planet->Radius() + Dynamics::PlanetAtmosphere::ThicknessFor(planet->Type())) * 1.6f + 6.0f;
    const float clearOfLook = Dynamics::PlanetBody::VisualReach() + 4.0f;
    return std::clamp(std::max(clearOfAir, clearOfLook), MinStartRadius, MaxStartRadius);
}

// A forced planet comes before a pinned one, and that before a roll. This must run before
// LayOutStarts, which reads the size and type of the planet body that is set up here.
void MatchManager::ChoosePlanet() {
    Dynamics::PlanetType planet;
    if (forcedPlanet_) {
        // The online client takes the host's planet this way and never rolls its own.
        planet = *forcedPlanet_;
        // Used up by this round; the next one pins or rolls again unless SetNextPlanet is called
        // anew.
        forcedPlanet_.reset();
    } else if (PinnedPlanet) {
        planet = *PinnedPlanet;
    } else {
        Engine::SeededRandom roll(
            Engine::Random::Range(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
        if (planetChoice_ == RotatePlanets) {
            // Before the first choice currentPlanet_ holds only its initial value, which no round
            // has used, so the roll is told there is no previous planet.
            const std::optional<Dynamics::PlanetArchetype> previous =
                hasPlanet_ ? std::optional(currentPlanet_.archetype) : std::nullopt;
            planet = Dynamics::PlanetCatalog::RollNext(previous, roll);
        } else {
            // SetPlanetChoice lets through only 0 to 4 besides RotatePlanets, so the cast gets a
            // value in that range.
            planet = Dynamics::PlanetCatalog::Roll(static_cast<Dynamics::PlanetArchetype>(planetChoice_), roll);
        }
    }
    currentPlanet_ = planet;
    hasPlanet_ = true;
    if (!ClassicPlanet)
        if (Dynamics::PlanetBody* body = Dynamics::PlanetBody::AttachTo(Dynamics::GravityWell::Instance()))
            body->Apply(currentPlanet_);
}

// Rewrites position, rotation and velocity of every spawn, and leaves the radius and orbit rate
// behind for SpawnShip. It must therefore run before any ship of the round is made.
void MatchManager::LayOutStarts() {
    if (startRadius_ <= 0.0f || spawns_.empty()) return;
    // Unlike the forced planet, a forced angle is not used up: it holds for each round until
    // SetStartAngle changes it.
    if (forcedStartAngle_)
        startAngle_ = *forcedStartAngle_;
    else if (PinnedStartAngle)
        startAngle_ = *PinnedStartAngle;
    else if (randomStartAngle_)
        startAngle_ = Engine::Random::Range(0.0f, 360.0f);
    else
        startAngle_ = FixedStartAngle;

    const Dynamics::GravityWell* well = Dynamics::GravityWell::Instance();
    const Vec2 centre = well ? Vec2(well->Center()) : Vec2(0.0f);
    const Dynamics::PlanetBody* planet = Dynamics::PlanetBody::Instance();
    const float radius = ScaleStartToPlanet && !ClassicPlanet && planet ? StartRadiusFor(planet) : startRadius_;
    currentStartRadius_ = radius;
    if (!well) {
        startOrbitRate_ = 0.0f;
    } else {
        const float v = well->OrbitSpeedAt(radius);
        // The rate is in radians per second, speed divided by radius. An orbit speed of 5 becomes
        // 8, which at radius 30 gives about 0.27; 4 becomes 6.4 and is raised to 7, and 10 becomes
        // 16 and is cut to 14.
        startOrbitRate_ = ClassicPlanet
                              ? v / radius
                              : std::clamp(v * StartOrbitBrisk, MinStartOrbitSpeed, MaxStartOrbitSpeed) / radius;
    }
    const int n = static_cast<int>(spawns_.size());
    for (int i = 0; i < n; ++i) {
        ShipSpawn& spawn = spawns_[static_cast<size_t>(i)];
        // Rate times radius gives back the speed chosen above. Without a well each spawn keeps its
        // own speed and only its direction changes.
        const float speed = well ? startOrbitRate_ * radius : glm::length(spawn.velocity);
        // Seats are spread evenly round the circle: with a start angle of 180, two seats get 180
        // and 360, three get 180, 300 and 420. Angles past 360 need no wrapping here, as
        // OrbitalStart copes with them.
        const ShipSpawn start = OrbitalStart(centre, radius, startAngle_ + static_cast<float>(i) * 360.0f / static_cast<float>(n), speed);
        spawn.position = start.position;
        spawn.rotation = start.rotation;
        spawn.velocity = start.velocity;
    }
}

// Makes the ship from the spawn LayOutStarts prepared. Components the template lacks are mostly
// added on the spot, but the input reader, weapons and builder are only set up if it has them.
ShipVoxelBody* MatchManager::SpawnShip(int seat) {
    const ShipSpawn& spawn = spawns_[static_cast<size_t>(seat)];
    Engine::GameObject* go = shipTemplate_.Instantiate(gameObject().GetScene(), Engine::Vec3(spawn.position, 0.0f),
                                                       Engine::QuatFromZ(spawn.rotation));
    go->SetName("Ship P" + std::to_string(seat + 1));
    ShipVoxelBody* ship = go->GetComponent<ShipVoxelBody>();
    if (!ship) ship = go->AddComponent<ShipVoxelBody>();
    if (Engine::Material* shell = spawn.shellMaterial.Get()) ship->SetTypeMaterial(VoxelSystem::VoxelType::Shell, shell);

    if (auto* reader = go->GetComponent<Dynamics::ShipInputReader>()) {
        const bool online = MatchAuthority::Online();
        // Online the local pilot always flies with the first seat's keys.
        reader->SetPlayer(online ? 0 : seat);
        // A remote seat's ship must not answer to the local keys, so its reader is switched off
        // and the authority gets the object to attach its input.
        if (online && seat != MatchAuthority::Local()) {
            reader->SetEnabled(false);
            if (MatchAuthority* authority = MatchAuthority::Mutable()) authority->AddRemoteInput(*go);
        }
    }
    ship->SetTrim(VoxelSystem::VoxelPalette::TrimForPlayer(seat));

    if (!go->GetComponent<VoxelSystem::SlaveCrewFlash>()) go->AddComponent<VoxelSystem::SlaveCrewFlash>();
    if (!go->GetComponent<Dynamics::PowerGlow>()) go->AddComponent<Dynamics::PowerGlow>();
    auto* hold = go->GetComponent<Dynamics::StartOrbitHold>();
    if (!hold) hold = go->AddComponent<Dynamics::StartOrbitHold>();
    const Dynamics::GravityWell* well = Dynamics::GravityWell::Instance();
    // The test of startRadius_ matters because LayOutStarts returns early at 0 or less, and
    // startOrbitRate_ may then still hold an earlier round's value.
    if (HoldStartOrbit && !ClassicPlanet && well && startOrbitRate_ > 0.0f && startRadius_ > 0.0f)
        hold->Begin(Vec2(well->Center()), currentStartRadius_, startOrbitRate_);
    else
        hold->Release();

    if (!go->GetComponent<Dynamics::ShipImpacts>()) go->AddComponent<Dynamics::ShipImpacts>();
    auto* barrier = go->GetComponent<Dynamics::EnergyShield>();
    if (!barrier) barrier = go->AddComponent<Dynamics::EnergyShield>();
    if (Engine::Material* material = shieldMaterial.Get()) barrier->SetMaterial(material);

    const VoxelSystem::ShipArmament armament = GetArmament(seat);
    if (auto* weapons = go->GetComponent<Dynamics::ShipWeapons>()) weapons->SetPrimary(armament.primary);
    auto* shield = go->GetComponent<Dynamics::ShipShield>();
    if (!shield) shield = go->AddComponent<Dynamics::ShipShield>();
    // Weapons and shield are given the same primary and must be changed together.
    shield->SetPrimary(armament.primary);

    if (auto* builder = go->GetComponent<TestShipBuilder>()) {
        builder->SetInitialVelocity(Engine::Vec3(spawn.velocity, 0.0f));
        builder->SetBlueprint(GetLoadout(seat));
        builder->SetCarriedGrid(nullptr);
        // CarriedPlayer gives -1 when no grid is stored, so inside this branch carriedGrid_ is
        // set. The other seats keep the null grid from the line above.
        if (seat == CarriedPlayer()) {
            // A fresh copy: the stored one stays as the round ended, for a later capture.
            builder->SetCarriedGrid(carriedGrid_->Expanded(Engine::Vec3i(0), Engine::Vec3i(0)));
            ship->SetBaseline(carriedBaseline_);
            if (auto* power = go->GetComponent<Dynamics::ShipPower>()) power->SetStartingEnergy(carriedBaseline_.energy);
        }
    }

    // The callback holds handles instead of raw pointers because the ship's event may fire when
    // the manager is already gone; it then does nothing.
    Engine::Handle<MatchManager> self(this);
    Engine::Handle<ShipVoxelBody> bound(ship);
    ship->OnShipDestroyed.Subscribe([self, bound] {
        if (MatchManager* match = self.Get()) match->HandleShipDestroyed(bound.Get());
    });
    return ship;
}

// Call this once all ships of the round are in ships_, as it looks up another seat's ship as the
// target.
void MatchManager::AssignPilot(int seat) {
    ShipVoxelBody* ship = ships_[static_cast<size_t>(seat)].Get();
    if (!ship) return;
    const bool ai = IsAiControlled(seat);
    const int count = static_cast<int>(ships_.size());
    // The next seat is the opponent, wrapping at the end: of three ships, seat 2 targets seat 0. A
    // lone ship has none.
    ShipVoxelBody* opponent = count < 2 ? nullptr : ships_[static_cast<size_t>((seat + 1) % count)].Get();
    Engine::GameObject& go = ship->gameObject();

    auto* pilot = go.GetComponent<Dynamics::ShipAiPilot>();
    if (ai && !pilot) pilot = go.AddComponent<Dynamics::ShipAiPilot>();
    // A human seat without a pilot component ends here, its reader left as SpawnShip set it.
    if (!pilot) return;
    // Offline, keys and AI exclude each other. Online, SpawnShip has already decided which readers
    // run, and switching them here would undo that.
    if (auto* reader = go.GetComponent<Dynamics::ShipInputReader>(); reader && !MatchAuthority::Online())
        reader->SetEnabled(!ai);
    pilot->SetDifficulty(aiDifficulty_);
    pilot->SetTarget(opponent);
    pilot->SetEnabled(ai);
}

void MatchManager::StartUfo() {
    if (!ufoEnabled_) return;
    // The saucer is made in the first round that wants it and reused after that; BeginRound runs
    // either way.
    if (!ufo_) {
        Engine::GameObject* go = gameObject().GetScene().CreateObject("AlienUfo");
        go->transform().SetParent(&transform(), false);
        ufo_ = go->AddComponent<Dynamics::AlienUfo>();
    }
    if (Dynamics::AlienUfo* ufo = ufo_.Get()) ufo->BeginRound();
}

}  // namespace Tessaron::Core
