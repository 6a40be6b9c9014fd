// The remote GPU hosts the application coordinates with, one card per host.
import type { RemoteBackendInfo, RemotePoolInfo } from "../../bindings/types";
import { Tooltip } from "../../ui/tooltip";
import { useMemory } from "./memory_service";
import {
  capabilityTierLabel,
  formatLoadedModels,
  formatPoolVram,
  keepWarmLabel,
  poolActivityLabel,
  poolIsDegraded,
  remoteStatusDotColor,
  remoteStatusLabel,
} from "./remote_pools";
import "./gpu.css";

const KEEP_WARM_HINT =
  "After an automatic eviction, the app won't evict the other side for a few minutes — sleeping one model to wake the other on every alternation is pure thrash.";

function BackendLine({ backend }: { backend: RemoteBackendInfo }) {
  const models = formatLoadedModels(backend);
  const version = backend.version !== null ? ` · ${backend.version}` : "";
  return (
    <li className="gpu-backend">
      <div className="gpu-backend__head">
        <span className={`gpu-dot gpu-dot--${remoteStatusDotColor(backend.status)}`} aria-hidden="true" />
        <span className="gpu-backend__label">{backend.label}</span>
        <span className="gpu-backend__status">{remoteStatusLabel(backend.status)}</span>
      </div>
      {models !== "" && <div className="gpu-backend__detail">{models}</div>}
      <div className="gpu-backend__detail">{capabilityTierLabel(backend.tier) + version}</div>
    </li>
  );
}

function PoolCard({ pool }: { pool: RemotePoolInfo }) {
  const activity = poolActivityLabel(pool);
  const keepWarm = keepWarmLabel(pool);
  return (
    <section className={`gpu-pool${poolIsDegraded(pool) ? " gpu-pool--degraded" : ""}`} aria-label={pool.label}>
      <header className="gpu-pool__head">
        <span className="gpu-pool__label">{pool.label}</span>
        <span className="gpu-pool__vram">{formatPoolVram(pool)}</span>
      </header>
      <div className="gpu-pool__host font-mono">{pool.hostKey}</div>
      {(activity !== null || keepWarm !== null) && (
        <div className="gpu-pool__chips">
          {activity !== null && <span className="gpu-chip">{activity}</span>}
          {keepWarm !== null && (
            <Tooltip content={KEEP_WARM_HINT}>
              <span className="gpu-chip" tabIndex={0}>
                {keepWarm}
              </span>
            </Tooltip>
          )}
        </div>
      )}
      {pool.stale && (
        <p className="gpu-pool__stale">Last seen {pool.ageSecs}s ago — status unknown until the next check.</p>
      )}
      <ul className="gpu-pool__backends">
        {pool.backends.map((backend) => (
          <BackendLine key={`${backend.kind} ${backend.baseUrl}`} backend={backend} />
        ))}
      </ul>
    </section>
  );
}

/** Nothing at all on an installation without a coordinated remote backend. */
export function RemotePoolsPanel() {
  const { remotePools } = useMemory();
  if (remotePools.length === 0) return null;
  return (
    <div className="gpu-pools">
      <h3 className="gpu-pools__heading">Remote GPUs</h3>
      {remotePools.map((pool) => (
        <PoolCard key={pool.hostKey} pool={pool} />
      ))}
    </div>
  );
}
